// One library update (a bot game's move) with 20,000 saved games in desktop mode, in Debian's
// Chromium: `upsertSavedGames`, which sends the host only the changed record, against a
// whole-list JSON.stringify, alternated in one run. Both hand their texts to a fake host that
// reads them through. Prints the median ratio and the 95th percentiles.
//
// Usage: node ui/bench/libraryModel.mjs   (result also lands in $PAWNFORGE_BENCH_OUT)
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';
import { launchBrowser, newContext } from '../e2e/support.mjs';

const UI = fileURLToPath(new URL('..', import.meta.url));
const CYCLES = Number(process.env.PF_BENCH_CYCLES ?? 30);
const TARGET = 0.25;

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};
const p95 = (xs) => [...xs].sort((a, b) => a - b)[Math.ceil(0.95 * xs.length) - 1];

const outDir = mkdtempSync(join(tmpdir(), 'pf-bench-library-'));
await build({
  root: UI,
  configFile: join(UI, 'vite.config.ts'),
  logLevel: 'error',
  build: {
    outDir,
    emptyOutDir: true,
    rolldownOptions: { input: join(UI, 'bench/libraryModel.html') },
  },
});
const server = createServer((req, res) => {
  const path = new URL(req.url, 'http://x').pathname;
  const file = path.startsWith('/assets/') ? path : '/bench/libraryModel.html';
  const type = file.endsWith('.html') ? 'text/html; charset=utf-8' : 'text/javascript';
  res.writeHead(200, { 'Content-Type': type });
  res.end(readFileSync(join(outDir, file)));
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));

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
await page.goto(`http://127.0.0.1:${server.address().port}/`);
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
server.close();
rmSync(outDir, { recursive: true, force: true });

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
const out = process.env.PAWNFORGE_BENCH_OUT;
if (out) {
  mkdirSync(out, { recursive: true });
  writeFileSync(join(out, `${result.id}.json`), `${JSON.stringify(result, null, 2)}\n`);
}
