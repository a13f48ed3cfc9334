// What every browser benchmark of the interface shares: its page built with the app's own Vite
// set-up into a scratch folder and served on loopback, Debian's Chromium (the tests' launch, so
// the same loopback guard), the statistics, and the result files the suite's summary reads.
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';

export { deadAddress, launchBrowser, newContext } from '../e2e/support.mjs';

export const UI = fileURLToPath(new URL('..', import.meta.url));

export const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

/** The p-th percentile (nearest rank). */
export const percentile = (xs, p) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.max(0, Math.ceil((p / 100) * s.length) - 1))];
};

const TYPES = { '.css': 'text/css', '.js': 'text/javascript', '.html': 'text/html; charset=utf-8' };
const typeOf = (path) => TYPES[path.slice(path.lastIndexOf('.'))] ?? 'application/octet-stream';

/**
 * Builds `entry` (an HTML file under ui/, e.g. 'bench/botClock.html') and serves it at every
 * path but /assets/. `minify: false` keeps component names readable (for counting redraws or
 * profiling). Returns the address and `close()`, which also removes the build unless `keep`.
 */
export async function benchPage(entry, { minify = true, keep = false } = {}) {
  const outDir = mkdtempSync(join(tmpdir(), 'pf-bench-'));
  await build({
    root: UI,
    configFile: join(UI, 'vite.config.ts'),
    logLevel: 'error',
    build: { outDir, emptyOutDir: true, minify, rolldownOptions: { input: join(UI, entry) } },
  });
  const page = readFileSync(join(outDir, entry));
  const server = createServer((req, res) => {
    const path = new URL(req.url ?? '/', 'http://x').pathname;
    if (path.startsWith('/assets/') && !path.includes('..')) {
      res.writeHead(200, { 'Content-Type': typeOf(path) });
      res.end(readFileSync(join(outDir, path)));
      return;
    }
    // Never cached: each start-up reads the page afresh.
    res.writeHead(200, { 'Content-Type': TYPES['.html'], 'Cache-Control': 'no-store' });
    res.end(page);
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return {
    site: `http://127.0.0.1:${server.address().port}`,
    outDir,
    close() {
      server.closeAllConnections?.();
      server.close();
      if (keep) console.log('build kept in', outDir);
      else rmSync(outDir, { recursive: true, force: true });
    },
  };
}

/** Leaves one result for the suite's summary (bench/ui/run), when it asked for them. */
export function writeResult(id, result) {
  const out = process.env.PAWNFORGE_BENCH_OUT;
  if (!out) return;
  mkdirSync(out, { recursive: true });
  writeFileSync(join(out, `${id}.json`), `${JSON.stringify(result, null, 2)}\n`);
}
