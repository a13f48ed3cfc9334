// Paired benchmarks for a shared, loaded machine: every measured cycle runs the baseline and the
// candidate back to back (alternating which goes first), so both meet the same load; the ratio
// is the median of the per-cycle ratios, taken on their logarithms so that a cycle's X/Y and
// the next one's Y/X cancel out. Runs under `vitest bench`; results go to the folder
// named by PAWNFORGE_BENCH_OUT (bench/ui/run sets it) as one JSON file per pairing.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, bench } from 'vitest';

type Work = () => unknown;

/** One side of a pairing; `prepare`, when given, runs untimed just before each `run`. */
interface Side {
  name: string;
  run: Work;
  prepare?: Work;
}

export interface PairedBench {
  /** Short name, also the result file's name. */
  id: string;
  title: string;
  /** The ratio the candidate should stay under. */
  target: number;
  baseline: Side;
  candidate: Side;
  /** tinybench budget: measured time (ms), cycles and warm-up cycles. */
  time?: number;
  iterations?: number;
  warmupIterations?: number;
}

export interface PairedResult {
  id: string;
  title: string;
  target: number;
  baseline: string;
  candidate: string;
  cycles: number;
  baselineMedianMs: number;
  candidateMedianMs: number;
  ratio: number;
}

const median = (values: number[]): number => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

async function timed(side: Side): Promise<number> {
  await side.prepare?.();
  const start = performance.now();
  await side.run();
  return performance.now() - start;
}

export function pairedBench(paired: PairedBench): void {
  let recording = false;
  let flip = false;
  const base: number[] = [];
  const cand: number[] = [];

  bench(
    `${paired.title} (${paired.baseline.name} ↔ ${paired.candidate.name})`,
    async () => {
      flip = !flip;
      let b: number;
      let c: number;
      if (flip) {
        b = await timed(paired.baseline);
        c = await timed(paired.candidate);
      } else {
        c = await timed(paired.candidate);
        b = await timed(paired.baseline);
      }
      if (recording) {
        base.push(b);
        cand.push(c);
      }
    },
    {
      time: paired.time ?? 3000,
      iterations: paired.iterations ?? 10,
      warmupIterations: paired.warmupIterations ?? 5,
      setup: (_task, mode) => {
        recording = mode === 'run';
      },
    },
  );

  afterAll(() => {
    if (base.length === 0) return;
    // Per-cycle times, to see how noisy the machine was.
    if (process.env.PAWNFORGE_BENCH_DEBUG) console.log(JSON.stringify({ base, cand }));
    const result: PairedResult = {
      id: paired.id,
      title: paired.title,
      target: paired.target,
      baseline: paired.baseline.name,
      candidate: paired.candidate.name,
      cycles: base.length,
      baselineMedianMs: median(base),
      candidateMedianMs: median(cand),
      ratio: Math.exp(median(cand.map((c, i) => Math.log(c / base[i])))),
    };
    const out = process.env.PAWNFORGE_BENCH_OUT;
    if (out) {
      mkdirSync(out, { recursive: true });
      writeFileSync(join(out, `${paired.id}.json`), `${JSON.stringify(result, null, 2)}\n`);
    }
    console.log(
      `${paired.title}: ratio ${result.ratio.toFixed(3)} (target ≤ ${paired.target}), ` +
        `${result.candidateMedianMs.toFixed(2)} ms vs ${result.baselineMedianMs.toFixed(2)} ms over ${result.cycles} cycles`,
    );
  });
}
