// In-page half of the explorer benchmark: a made-up library indexed by the explorer's worker,
// while the page measures its own longest task; then lookups timed from the page, round trip
// to the worker included.
import { signal } from '@preact/signals';
import { makeFen } from 'chessops/fen';
import { parsePgn, startingPosition } from 'chessops/pgn';
import { parseSan } from 'chessops/san';
import { ExplorerSync } from '../src/app/explorerSync';
import { ALL_GAMES } from '../src/explorer/explorerQuery';
import type { SavedGame } from '../src/savedGames/library';
import { startExplorerPort } from '../src/platform/explorerWorker';
import { benchLibrary } from './explorerGames';

/** FENs along the first plies of some games: the positions a player steps through. */
function positions(library: readonly SavedGame[], games: number, plies: number): string[] {
  const out: string[] = [];
  for (const g of library.slice(0, games)) {
    const game = parsePgn(g.pgn)[0];
    const pos = startingPosition(game.headers).unwrap();
    let n = 0;
    for (const node of game.moves.mainline()) {
      if (n++ >= plies) break;
      out.push(makeFen(pos.toSetup()));
      pos.play(parseSan(pos, node.san)!);
    }
  }
  return out;
}

async function run(count: number) {
  const library = benchLibrary(count);
  const fens = positions(library, 40, 40);
  // Every gap between two turns of the page's loop is a task that held it.
  let longest = 0;
  const gaps: [number, number][] = [];
  let start = performance.now();
  let last = performance.now();
  let ticking = true;
  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    const now = performance.now();
    longest = Math.max(longest, now - last);
    if (now - last > 50) gaps.push([Math.round(last - start), Math.round(now - last)]);
    last = now;
    if (ticking) channel.port2.postMessage(null);
  };
  // The browser's own account of tasks over 50 ms: a gap above without one here is the page
  // waiting for a CPU (other work on the machine), not the page working.
  const longTasks: number[] = [];
  const observer = new PerformanceObserver((list) => {
    for (const e of list.getEntries()) longTasks.push(e.duration);
  });
  observer.observe({ type: 'longtask' });
  await new Promise((ok) => setTimeout(ok, 50));
  const sync = new ExplorerSync(signal<readonly SavedGame[]>(library), startExplorerPort);
  start = performance.now();
  last = start;
  channel.port2.postMessage(null);
  sync.start();
  const startMs = performance.now() - start;
  await new Promise<void>((ok) => {
    const check = () => {
      const { done, total } = sync.progress.peek();
      if (sync.ready.peek() && done === total) ok();
      else setTimeout(check, 20);
    };
    check();
  });
  const buildMs = performance.now() - start;
  ticking = false;
  observer.disconnect();
  const lookups: number[] = [];
  for (const fen of [...fens, ...fens]) {
    const t = performance.now();
    await sync.lookup(fen, ALL_GAMES);
    lookups.push(performance.now() - t);
  }
  const memory = await sync.memory();
  sync.dispose();
  return {
    games: count,
    longTasks,
    gaps,
    startMs,
    buildMs,
    longestTaskMs: longest,
    lookups,
    ...memory,
  };
}

declare global {
  interface Window {
    __pfExplorerBench?: { run: typeof run };
  }
}
window.__pfExplorerBench = { run };
