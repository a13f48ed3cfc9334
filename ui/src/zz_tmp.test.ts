// @vitest-environment node
import { it } from 'vitest';
import { parsePgn, startingPosition, transform } from 'chessops/pgn';
import { parseSan } from 'chessops/san';
import { annotatedStudy } from '../bench/annotatedStudyText';
import { MoveTree } from './chess/tree';
import { firstGame } from './chess/pgnRead';
it('t', () => {
  const text = annotatedStudy();
  const min: Record<string, number> = {};
  const rec = (k: string, t: number) => {
    min[k] = Math.min(min[k] ?? 1e9, Math.round(performance.now() - t));
  };
  for (let k = 0; k < 6; k++) {
    let t = performance.now();
    const g = parsePgn(text)[0];
    const pos = startingPosition(g.headers).unwrap();
    transform(g.moves, pos, (p, node) => {
      const m = parseSan(p, node.san);
      if (!m) return;
      p.play(m);
      return node;
    });
    rec('base', t);
    t = performance.now();
    firstGame(text);
    rec('first', t);
    t = performance.now();
    const tree = new MoveTree();
    tree.readPgn(text);
    rec('tree', t);
  }
  console.log(JSON.stringify(min));
});
