// @vitest-environment node
import { it } from 'vitest';
import { parsePgn, startingPosition, transform } from 'chessops/pgn';
import { parseSan, makeSanAndPlay } from 'chessops/san';
import { makeFen } from 'chessops/fen';
import { annotatedStudy } from '../bench/annotatedStudyText';
import { MoveTree } from './chess/tree';
it('t', () => {
  const text = annotatedStudy();
  const min: Record<string, number> = {};
  const rec = (k: string, t: number) => { min[k] = Math.min(min[k] ?? 1e9, Math.round(performance.now() - t)); };
  for (let k = 0; k < 6; k++) {
  let t = performance.now();
  const g = parsePgn(text)[0];
  rec('parse', t);
  const replay = (name: string, f: (p: any, m: any) => void) => { const t = performance.now(); const pos = startingPosition(g.headers).unwrap();
    transform(g.moves, pos, (p, node) => { const m = parseSan(p, node.san); if (!m) return; f(p, m); return node; }); rec(name, t); };
  replay('play', (p, m) => p.play(m));
  replay('san', (p, m) => makeSanAndPlay(p, m));
  replay('sanfen', (p, m) => { makeSanAndPlay(p, m); makeFen(p.toSetup()); });
  t = performance.now();
  const tree = new MoveTree(); tree.readPgn(text);
  rec('tree', t);
  }
  console.log(JSON.stringify(min));
});
