// The explorer's index built on its worker in Debian's Chromium over 20,000 made-up games of
// about 80 plies: the page's longest task while it builds (budget 50 ms), one lookup's 95th
// percentile from the page, worker round trip included (budget 2 ms), and the index's memory.
//
// Usage: node ui/bench/explorerWorker.mjs   (results also land in $PAWNFORGE_BENCH_OUT)
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';
import { launchBrowser, newContext } from '../e2e/support.mjs';

const UI = fileURLToPath(new URL('..', import.meta.url));
const GAMES = Number(process.env.PF_EXPLORER_GAMES ?? 20000);
const p95 = (xs) => [...xs].sort((a, b) => a - b)[Math.ceil(0.95 * xs.length) - 1];

const outDir = mkdtempSync(join(tmpdir(), 'pf-bench-explorer-'));
await build({
  root: UI,
  configFile: join(UI, 'vite.config.ts'),
  logLevel: 'error',
  build: {
    outDir,
    emptyOutDir: true,
    rolldownOptions: { input: join(UI, 'bench/explorerWorker.html') },
  },
});
const server = createServer((req, res) => {
  const path = new URL(req.url, 'http://x').pathname;
  const file = path.startsWith('/assets/') ? path : '/bench/explorerWorker.html';
  const type = file.endsWith('.html') ? 'text/html; charset=utf-8' : 'text/javascript';
  res.writeHead(200, { 'Content-Type': type });
  res.end(readFileSync(join(outDir, file)));
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));

const browser = await launchBrowser();
const context = await newContext(browser);
const page = await context.newPage();
await page.goto(`http://127.0.0.1:${server.address().port}/`);
await page.waitForFunction(() => window.__pfExplorerBench, null, { timeout: 60_000 });
const r = await page.evaluate((n) => window.__pfExplorerBench.run(n), GAMES);
await browser.close();
server.close();
rmSync(outDir, { recursive: true, force: true });

const mib = (b) => (b === null ? 'unknown' : `${(b / 2 ** 20).toFixed(1)} MiB`);
const lookupP95 = p95(r.lookups);
// Long tasks as Chromium reports them (none: all under its 50 ms threshold).
const longestTask = Math.max(0, ...r.longTasks);
console.log(
  `Explorer on its worker, ${r.games} games, Chromium\n` +
    `  build ${(r.buildMs / 1000).toFixed(1)} s; page's longest task meanwhile ${longestTask.toFixed(1)} ms (budget ≤ 50); ` +
    `longest wait between two turns of the page ${r.longestTaskMs.toFixed(1)} ms (${r.gaps.length} over 50 ms)\n` +
    `  lookup p95 ${lookupP95.toFixed(2)} ms over ${r.lookups.length} (budget ≤ 2)\n` +
    `  index arrays ${mib(r.bytes)}, worker heap ${mib(r.heap)}`,
);
const out = process.env.PAWNFORGE_BENCH_OUT;
if (out) {
  mkdirSync(out, { recursive: true });
  const budget = (id, title, value, unit, limit) =>
    writeFileSync(
      join(out, `${id}.json`),
      `${JSON.stringify({ kind: 'budget', id, title, value, unit, budget: limit, within: value <= limit }, null, 2)}\n`,
    );
  budget(
    'explorer-build-longest-task',
    `Explorer build, ${r.games} games: page's longest task`,
    longestTask,
    'ms',
    50,
  );
  budget('explorer-lookup-p95', `Explorer lookup at ${r.games} games: p95`, lookupP95, 'ms', 2);
  const heap = r.heap ?? r.bytes;
  budget(
    'explorer-memory',
    `Explorer index at ${r.games} games: worker heap`,
    heap / 2 ** 20,
    'MiB',
    60,
  );
}
