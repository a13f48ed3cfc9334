/** What the evaluation bar draws: White's view of the score. */
export interface EvalTriple {
  evalCpWhite: number;
  mateWhite: number | null;
  winPercentWhite: number;
}

export const NEUTRAL_EVAL: EvalTriple = Object.freeze({
  evalCpWhite: 0,
  mateWhite: null,
  winPercentWhite: 50,
});

const WHITE_MATED_BLACK: EvalTriple = Object.freeze({
  evalCpWhite: 10000,
  mateWhite: 0,
  winPercentWhite: 100,
});
const BLACK_MATED_WHITE: EvalTriple = Object.freeze({
  evalCpWhite: -10000,
  mateWhite: 0,
  winPercentWhite: 0,
});

export interface EvalSources {
  /** Status of the shown position. */
  isCheckmate: boolean;
  isGameOver: boolean;
  turn: 'white' | 'black';
  /** The review entry matched to the shown node (analysis only), if any. */
  reviewEntry: EvalTriple | null;
  /** The latest engine result, whichever position it was asked for. */
  live: (EvalTriple & { fen: string }) | null;
  /** FEN of the shown node. */
  shownFen: string;
}

/**
 * The value found for the shown position, or null when nothing applies and the
 * bar should keep the last value it showed.
 */
export function findEvalValue(s: EvalSources): EvalTriple | null {
  if (s.isCheckmate) return s.turn === 'black' ? WHITE_MATED_BLACK : BLACK_MATED_WHITE;
  if (s.isGameOver) return NEUTRAL_EVAL;
  if (s.reviewEntry) return pick(s.reviewEntry);
  // A late result for another position must never move the bar.
  if (s.live && s.live.fen === s.shownFen) return pick(s.live);
  return null;
}

function pick(e: EvalTriple): EvalTriple {
  return { evalCpWhite: e.evalCpWhite, mateWhite: e.mateWhite, winPercentWhite: e.winPercentWhite };
}

export function sameEval(a: EvalTriple, b: EvalTriple): boolean {
  return (
    a.evalCpWhite === b.evalCpWhite &&
    a.mateWhite === b.mateWhite &&
    a.winPercentWhite === b.winPercentWhite
  );
}
