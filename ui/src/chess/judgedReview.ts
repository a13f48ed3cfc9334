// One side's moves of a game review, as a diagnosis counts them.
import { round1 } from './classify';
import type { JudgedMove } from './diagnosisFigures';
import { moveTime, type MoveClocks } from './moveClocks';
import type { GameReview } from './reviewCompose';

/** Where winning chances stop moving; the material given away is counted within it. */
const SCORE_HOLD = 1500;

function fullMoveOf(fen: string): number {
  const n = Number.parseInt(fen.trim().split(/\s+/)[5] ?? '', 10);
  return Number.isFinite(n) && n > 0 ? n : 1;
}

const pawnsFor = (side: 'white' | 'black', cpWhite: number) => {
  const cp = Math.min(SCORE_HOLD, Math.max(-SCORE_HOLD, cpWhite));
  return (side === 'white' ? cp : -cp) / 100;
};

/**
 * The moves `side` played, judged as the review judged them. What a move gave away is read from
 * the evaluation after the previous move (an even game before the first one) and counts only
 * for blunders, the only moves a diagnosis weighs by it.
 */
export function judgedMoves(
  review: GameReview,
  side: 'white' | 'black',
  clocks?: MoveClocks,
): JudgedMove[] {
  const moves: JudgedMove[] = [];
  review.plies.forEach((ply, i) => {
    if (ply.mover !== side) return;
    const prev = i > 0 ? review.plies[i - 1] : null;
    const blunder = ply.classification === 'blunder';
    const chance = (white: number) => (side === 'white' ? white : 100 - white);
    const time = clocks ? moveTime(clocks, i) : null;
    moves.push({
      ...(time ?? {}),
      moveNumber: fullMoveOf(ply.fenBefore),
      san: ply.san,
      fenBefore: ply.fenBefore,
      bestUci: ply.bestUci || ply.uci,
      accuracy: ply.accuracy,
      classification: ply.classification,
      chanceLoss: blunder
        ? Math.max(0, chance(prev?.winPercentWhite ?? 50) - chance(ply.winPercentWhite))
        : 0,
      evalDropPawns: blunder
        ? round1(
            Math.max(0, pawnsFor(side, prev?.evalCpWhite ?? 0) - pawnsFor(side, ply.evalCpWhite)),
          )
        : 0,
    });
  });
  return moves;
}
