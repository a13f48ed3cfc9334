import type { EvalTriple } from './evalValue';

export interface EvalBarLook {
  /** White's share of the bar, in percent. */
  whiteShare: number;
  label: string;
  title: string;
  /** Label at the bottom edge of the bar (else at the top). */
  labelAtBottom: boolean;
  /** The label sits on the light (White) part and needs dark type. */
  labelOnLight: boolean;
}

export function evalLabel(e: EvalTriple): string {
  if (e.mateWhite !== null) return e.mateWhite === 0 ? '#' : `M${Math.abs(e.mateWhite)}`;
  const pawns = (e.evalCpWhite / 100).toFixed(1);
  return e.evalCpWhite >= 0 ? `+${pawns}` : pawns;
}

export function evalBarLook(e: EvalTriple, orientation: 'white' | 'black'): EvalBarLook {
  const whiteShare =
    e.mateWhite !== null
      ? e.evalCpWhite > 0
        ? 100
        : 0
      : Math.min(97, Math.max(3, e.winPercentWhite));
  const label = evalLabel(e);
  const betterSide = e.evalCpWhite >= 0 ? 'white' : 'black';
  // The better side's end of the bar holds the label; its type contrasts with the part under it.
  const labelAtBottom = betterSide === orientation;
  const lightAtBottom = orientation === 'white';
  return {
    whiteShare,
    label,
    title: `Évaluation Stockfish : ${label}`,
    labelAtBottom,
    labelOnLight: labelAtBottom === lightAtBottom,
  };
}
