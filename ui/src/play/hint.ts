import type { BoardShape } from '../board/shapes';
import { describeMove } from '../chess/notation';

export type HintLevel = 1 | 2;

export interface Hint {
  level: HintLevel;
  text: string;
  shape: BoardShape;
}

export const HINT_DEPTH = 12;
export const HINT_LINES = 3;
export const NO_ENGINE_HINT = 'Le moteur ne répond pas.';

/** Level 1 circles the piece to move; level 2 gives the move, in words and as an arrow. */
export function hintFor(level: HintLevel, fen: string, bestUci: string): Hint {
  const from = bestUci.slice(0, 2);
  if (level === 1) {
    return {
      level,
      text: `Regarde ta pièce entourée, en ${from}.`,
      shape: { orig: from, brush: 'yellow' },
    };
  }
  return {
    level,
    text: `${describeMove(fen, bestUci)}.`,
    shape: { orig: from, dest: bestUci.slice(2, 4), brush: 'green' },
  };
}
