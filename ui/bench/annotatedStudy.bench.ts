// @vitest-environment node
// Reading a 1 MB annotated study (some 500 commented variations) into a move tree, against the
// rules library's parse of the same text plus a replay of every move, variations included.
import { parsePgn, startingPosition, transform } from 'chessops/pgn';
import { parseSan } from 'chessops/san';
import { MoveTree } from '../src/chess/tree';
import { annotatedStudy } from './annotatedStudyText';
import { pairedBench } from './paired';

const TEXT = annotatedStudy();

function libraryReplay(pgn: string): number {
  const game = parsePgn(pgn)[0];
  const pos = startingPosition(game.headers).unwrap();
  let moves = 0;
  transform(game.moves, pos, (p, node) => {
    const move = parseSan(p, node.san);
    if (!move) return undefined;
    p.play(move);
    moves++;
    return node;
  });
  return moves;
}

function treeBuild(pgn: string): number {
  const tree = new MoveTree();
  tree.readPgn(pgn);
  return tree.nodes.size - 1;
}

const expected = libraryReplay(TEXT);
if (TEXT.length < 1_000_000 || expected < 20_000 || treeBuild(TEXT) !== expected)
  throw new Error('the study is not a 1 MB text read in full');

pairedBench({
  id: 'annotated-study-read',
  title: 'Tree from a 1 MB annotated study',
  target: 1.5,
  baseline: { name: 'chessops parsePgn and replay', run: () => libraryReplay(TEXT) },
  candidate: { name: 'MoveTree.readPgn', run: () => treeBuild(TEXT) },
  time: 20000,
  iterations: 8,
  warmupIterations: 2,
});
