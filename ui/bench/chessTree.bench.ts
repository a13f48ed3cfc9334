// @vitest-environment node
// Building a move tree from a 60-move PGN (a FEN after every move) against the rules library's
// own documented parse-and-replay of the same text.
import { readFileSync } from 'node:fs';
import { makeFen } from 'chessops/fen';
import { parsePgn, startingPosition, transform } from 'chessops/pgn';
import { makeSanAndPlay, parseSan } from 'chessops/san';
import { MoveTree } from '../src/chess/tree';
import { pairedBench } from './paired';

const PGN = readFileSync(new URL('./fixtures/game-60-moves.pgn', import.meta.url), 'utf8');
// Several builds per measurement, so one outlasts a scheduler hiccup.
const BATCH = 10;

function libraryReplay(pgn: string): number {
  const game = parsePgn(pgn)[0];
  const pos = startingPosition(game.headers).unwrap();
  let fens = 0;
  transform(game.moves, pos, (p, node) => {
    const move = parseSan(p, node.san);
    if (!move) return undefined;
    const san = makeSanAndPlay(p, move);
    fens++;
    return { ...node, san, fen: makeFen(p.toSetup()) };
  });
  return fens;
}

function treeBuild(pgn: string): number {
  return new MoveTree().loadPgnMoves(pgn);
}

if (libraryReplay(PGN) !== 120 || treeBuild(PGN) !== 120)
  throw new Error('fixture is not 60 moves');

pairedBench({
  id: 'chess-tree-from-pgn',
  title: 'Tree from a 60-move PGN',
  target: 1.5,
  baseline: {
    name: 'chessops parse and replay',
    run: () => {
      for (let i = 0; i < BATCH; i++) libraryReplay(PGN);
    },
  },
  candidate: {
    name: 'MoveTree.loadPgnMoves',
    run: () => {
      for (let i = 0; i < BATCH; i++) treeBuild(PGN);
    },
  },
  time: 4000,
  iterations: 30,
  warmupIterations: 20,
});
