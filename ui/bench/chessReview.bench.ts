// @vitest-environment node
// A full local review of a 40-move game at depth 8 against the same 81 searches sent straight
// to the real engine: what the review adds on top of the engine. Each side has its own engine,
// so neither finds the other's searches in its hash table.
import { readFileSync } from 'node:fs';
import { afterAll } from 'vitest';
import { commandAnalyzer } from '../src/chess/engine';
import { START_FEN } from '../src/chess/position';
import { localReview } from '../src/chess/review';
import { UciEngine } from '../src/chess/testing/uciEngine';
import { MoveTree } from '../src/chess/tree';
import { pairedBench } from './paired';

const source = new MoveTree();
source.loadPgnMoves(readFileSync(new URL('./fixtures/game-60-moves.pgn', import.meta.url), 'utf8'));
const game = new MoveTree();
for (const node of source.getMainlineNodes().slice(0, 80)) game.playUci(node.uci!);
const PGN = game.toPgn();
const FENS = [START_FEN, ...game.getMainlineNodes().map((n) => n.fen)];

const rawEngine = new UciEngine();
const reviewEngine = new UciEngine();
const analyzer = commandAnalyzer(reviewEngine.invoke);
afterAll(() => Promise.all([rawEngine.stop(), reviewEngine.stop()]));

pairedBench({
  id: 'chess-review-40-moves',
  title: 'Review of a 40-move game at depth 8',
  target: 1.15,
  baseline: {
    name: '81 searches straight to Stockfish',
    run: async () => {
      for (const fen of FENS) await rawEngine.analyze(fen, 8, 1);
    },
  },
  candidate: {
    name: 'localReview',
    run: async () => {
      const review = await localReview(analyzer, PGN);
      if (review.plies.length !== 80) throw new Error('the review lost moves');
    },
  },
  time: 0,
  iterations: 20,
  warmupIterations: 2,
});
