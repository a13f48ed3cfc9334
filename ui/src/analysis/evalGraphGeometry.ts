// The drawing of the evaluation graph in its 400 × 84 space: one point per position of the
// reviewed game, White's winning chance upwards.
import type { ReviewPly } from '../chess/review';

export const GRAPH_WIDTH = 400;
export const GRAPH_HEIGHT = 84;
const MIDDLE = GRAPH_HEIGHT / 2;

export interface GraphPoint {
  x: number;
  y: number;
}

export interface EvalGraphGeometry {
  points: GraphPoint[];
  /** Points of the moves classified "blunder". */
  blunders: GraphPoint[];
  /** x of the vertical line at the current ply. */
  cursorX: number;
  /** The polyline's points attribute, and the closed area under the curve. */
  line: string;
  area: string;
}

const oneDecimal = (v: number) => Math.round(v * 10) / 10;

export function evalGraphGeometry(
  plies: readonly Pick<ReviewPly, 'winPercentWhite' | 'classification'>[],
  currentPly: number,
): EvalGraphGeometry {
  const c = Math.max(1, plies.length);
  const points: GraphPoint[] = [{ x: 0, y: MIDDLE }];
  const blunders: GraphPoint[] = [];
  plies.forEach((p, i) => {
    const w = Math.min(96, Math.max(4, p.winPercentWhite));
    const y = oneDecimal(GRAPH_HEIGHT - (w / 100) * GRAPH_HEIGHT);
    const point = { x: ((i + 1) / c) * GRAPH_WIDTH, y };
    points.push(point);
    if (p.classification === 'blunder') blunders.push(point);
  });
  const xy = points.map((p) => `${p.x},${p.y.toFixed(1)}`);
  const line = xy.join(' ');
  const last = points[points.length - 1];
  const area = `M0,${GRAPH_HEIGHT} L${xy.join(' L')} L${last.x},${GRAPH_HEIGHT} Z`;
  const cursorX = (Math.min(Math.max(0, currentPly), c) / c) * GRAPH_WIDTH;
  return { points, blunders, cursorX, line, area };
}
