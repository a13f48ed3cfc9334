// Pure rules of the reviewed game: where "Erreur suivante" goes, which ply a click on the
// graph means, the free text under the verdict card and the exercise prompt.
import type { Classification } from '../chess/classify';
import { describeEval, describeMove, displaySan, type Notation } from '../chess/notation';
import type { ReviewPly } from '../chess/review';
import type { EvalTriple } from '../board/evalValue';

const MISTAKES: ReadonlySet<Classification> = new Set([
  'inaccuracy',
  'mistake',
  'blunder',
  'missed_win',
]);

export function isMistake(c: Classification): boolean {
  return MISTAKES.has(c);
}

/**
 * The ply "Erreur suivante" goes to: the first mistake after the current ply, else the first
 * one of the game (the search wraps). Null when the review has no mistake.
 */
export function nextMistakePly(plies: readonly ReviewPly[], currentPly: number): number | null {
  const stops = plies.filter((p) => isMistake(p.classification)).map((p) => p.ply);
  if (stops.length === 0) return null;
  return stops.find((ply) => ply > currentPly) ?? stops[0];
}

/** The ply meant by a click at fraction `f` of the graph's width. */
export function graphPly(f: number, plyCount: number): number {
  const c = Math.max(1, plyCount);
  const clamped = Math.min(1, Math.max(0, Number.isFinite(f) ? f : 0));
  return Math.round(clamped * c);
}

export const NO_MOVE_TEXT = 'Avance avec les flèches pour découvrir les coups.';

/** What the verdict card says when no review entry matches the shown move. */
export function freeText(s: {
  practiceText: string | null;
  ply: number;
  /** FEN before the shown move and the move, when the shown node has one. */
  move: { fenBefore: string; uci: string } | null;
  shownEval: EvalTriple;
}): string {
  if (s.practiceText !== null && s.ply === 0) return s.practiceText;
  if (s.move) {
    const sentence = describeMove(s.move.fenBefore, s.move.uci);
    const words = describeEval(s.shownEval.evalCpWhite, s.shownEval.mateWhite);
    return `${sentence}. Évaluation : ${words}.`;
  }
  return NO_MOVE_TEXT;
}

/** An exercise taken from the diagnosis: a position to improve on. */
export interface PracticeEntry {
  fenBefore: string;
  playerColor: 'white' | 'black';
  gameLabel: string;
  moveNumber: number;
  playedSan: string;
}

export function practiceText(entry: PracticeEntry, notation: Notation): string {
  const played = displaySan(entry.playedSan, notation);
  return `${entry.gameLabel}, coup ${entry.moveNumber}. À toi de trouver mieux que ${played}.`;
}

/** "coup {n}" of a ply: its move number. */
export const moveNumberOf = (ply: number): number => Math.ceil(ply / 2);
