// Records the review vectors from the real Stockfish: for every game of famous-games.json and
// each of its budgets, the engine replies to every search the review makes
// (review-replies.json) and the review built from them (review-expected.json). Both test suites
// replay the replies and must rebuild the expected review byte for byte.
//
// Run from the repository root (ui/node_modules installed): node data/vectors/review-generate.mjs
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const uiDir = join(here, '..', '..', 'ui');
const { createServer } = await import(
  pathToFileURL(join(uiDir, 'node_modules', 'vite', 'dist', 'node', 'index.js')).href
);
const vite = await createServer({
  root: uiDir,
  configFile: join(uiDir, 'vite.config.ts'),
  server: { middlewareMode: true, hmr: false },
  appType: 'custom',
  logLevel: 'error',
});

// What the parser keeps of a search: the deepest "info … pv" line per rank (the later one on a
// tie) and the "bestmove" line; timing words are dropped so the files do not change for nothing.
function essential(lines) {
  const kept = new Map();
  for (const line of lines) {
    if (!line.startsWith('info ') || !line.includes(' pv ')) continue;
    const depth = Number(/(?:^|\s)depth (\d+)/.exec(line)?.[1] ?? -1);
    const rank = Number(/(?:^|\s)multipv (\d+)/.exec(line)?.[1] ?? 1);
    const previous = kept.get(rank);
    if (!previous || depth >= previous.depth) kept.set(rank, { depth, line });
  }
  const tidy = (l) => l.replace(/ (time|nps|hashfull|tbhits) \d+/g, '');
  return [
    ...[...kept.keys()].sort((a, b) => a - b).map((k) => tidy(kept.get(k).line)),
    lines[lines.length - 1],
  ];
}

try {
  const { localReview, REVIEW_NODES, REVIEW_HASH_MB } = await vite.ssrLoadModule('/src/chess/review.ts');
  const { parseEngineOutput } = await vite.ssrLoadModule('/src/chess/engine.ts');
  const { UciEngine, REVIEW_ENGINE } = await vite.ssrLoadModule('/src/chess/testing/uciEngine.ts');
  const games = JSON.parse(readFileSync(join(here, 'famous-games.json'), 'utf8'));
  const engine = new UciEngine(undefined, REVIEW_ENGINE);
  const replies = { nodes: REVIEW_NODES, hashMb: REVIEW_HASH_MB, threads: 1, runs: [] };
  const expected = [];
  for (const game of games) {
    for (const budget of game.budgets) {
      const searches = [];
      const analyzer = async (fen, depth, multipv, nodes) => {
        const lines = essential(await engine.analyze(fen, depth, multipv, nodes));
        searches.push({ fen, multipv, nodes, lines });
        return parseEngineOutput(fen, lines);
      };
      const review = await localReview(analyzer, game.pgn, { budget, parallel: 1 });
      replies.runs.push({ name: game.name, budget, pgn: game.pgn, searches });
      expected.push({ name: game.name, budget, review });
      console.log(`${game.name} ${budget}: ${searches.length} searches`);
    }
  }
  await engine.stop();
  writeFileSync(join(here, 'review-replies.json'), `${JSON.stringify(replies, null, 1)}\n`);
  writeFileSync(join(here, 'review-expected.json'), `${JSON.stringify(expected, null, 1)}\n`);
} finally {
  await vite.close();
}
