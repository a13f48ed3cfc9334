import type { PositionAnalysis } from '../chess/engine';
import type { ReviewPly } from '../chess/review';
import type { BoardShape } from '../board/shapes';

const arrow = (uci: string, brush: BoardShape['brush']): BoardShape => ({
  orig: uci.slice(0, 2),
  dest: uci.slice(2, 4),
  brush,
});

export const NO_SHAPES: readonly BoardShape[] = Object.freeze([]);

/**
 * Arrows of the analysis board: the played and the better move while previewing, else the
 * annotator's arrows and circles of the move shown, with the engine's best move in free
 * analysis (never at the root, never over a review).
 */
export function analysisShapes(s: {
  previewEntry: ReviewPly | null;
  hasReview: boolean;
  showEngineArrows: boolean;
  live: PositionAnalysis | null;
  fen: string;
  ply: number;
  /** Arrows and circles the game's comments draw at this move. */
  annotated?: readonly BoardShape[];
}): readonly BoardShape[] {
  if (s.previewEntry)
    return [arrow(s.previewEntry.uci, 'red'), arrow(s.previewEntry.bestUci, 'green')];
  const best = s.live && s.live.fen === s.fen ? s.live.lines[0] : undefined;
  const annotated = s.annotated ?? NO_SHAPES;
  if (!s.hasReview && s.showEngineArrows && best && s.ply > 0)
    return [...annotated, arrow(best.bestUci, 'green')];
  return annotated.length > 0 ? annotated : NO_SHAPES;
}
