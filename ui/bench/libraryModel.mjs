// One library update (a bot game's move) with 20,000 saved games in desktop mode, in Debian's
// Chromium: `upsertSavedGames`, which sends the host only the changed record, against a
// whole-list JSON.stringify, alternated in one run. Both hand their texts to a fake host that
// reads them through. Prints the median ratio and the 95th percentiles.
//
// Usage: node ui/bench/libraryModel.mjs   (result also lands in $PAWNFORGE_BENCH_OUT)
import {
  benchPage,
  launchBrowser,
  median,
  newContext,
  percentile,
  writeResult,
} from './harness.mjs';

const CYCLES = Number(process.env.PF_BENCH_CYCLES ?? 30);
const TARGET = 0.25;
const p95 = (xs) => percentile(xs, 95);

const bench = await benchPage('bench/libraryModel.html');
const browser = await launchBrowser();
const context = await newContext(browser);
await context.addInitScript(() => {
  // Reads every text through, as a bridge that sends it to another process must.
  const invoke = (_name, args = {}) => {
    for (const text of Object.values(args)) {
      if (typeof text === 'string') text.charCodeAt(text.length >> 1);
    }
    return Promise.resolve(null);
  };
  Object.defineProperty(window, '__PAWNFORGE_HOST__', { value: Object.freeze({ invoke }) });
});
const page = await context.newPage();
await page.goto(`${bench.site}/`);
await page.waitForFunction(() => window.__pfLibraryBench, null, { timeout: 300_000 });
const { megabytes, games } = await page.evaluate(() => window.__pfLibraryBench);

const run = async (kind) => {
  const ms = await page.evaluate((k) => window.__pfLibraryBench.run(k), kind);
  await page.evaluate(() => window.__pfLibraryBench.settled());
  return ms;
};
for (let i = 0; i < 4; i++) await run(i % 2 ? 'candidate' : 'baseline');
const cost = { candidate: [], baseline: [] };
const ratios = [];
for (let i = 0; i < CYCLES; i++) {
  const order = i % 2 ? ['candidate', 'baseline'] : ['baseline', 'candidate'];
  const got = {};
  for (const kind of order) got[kind] = await run(kind);
  cost.candidate.push(got.candidate);
  cost.baseline.push(got.baseline);
  ratios.push(Math.log(Math.max(got.candidate, 0.05) / Math.max(got.baseline, 0.05)));
}
await browser.close();
bench.close();

const result = {
  id: 'library-update-20000',
  title: `Library update, ${games} games (${megabytes.toFixed(1)} MB), desktop mode, Chromium`,
  target: TARGET,
  candidate: 'upsertSavedGames',
  baseline: 'whole-list JSON.stringify',
  cycles: CYCLES,
  candidateMedianMs: median(cost.candidate),
  baselineMedianMs: median(cost.baseline),
  ratio: Math.exp(median(ratios)),
};
console.log(
  `${result.title}\n  ${result.candidate}: median ${result.candidateMedianMs.toFixed(2)} ms, ` +
    `p95 ${p95(cost.candidate).toFixed(2)} ms\n  ${result.baseline}: median ` +
    `${result.baselineMedianMs.toFixed(2)} ms, p95 ${p95(cost.baseline).toFixed(2)} ms\n` +
    `  ratio ${result.ratio.toFixed(3)} (target ≤ ${TARGET})`,
);
writeResult(result.id, result);
