import table from '@data/openings.json';

export interface Opening {
  eco: string;
  name: string;
}

export interface OpeningEntry extends Opening {
  moves: string[];
}

export const OPENINGS: readonly OpeningEntry[] = table;

/** The longest table entry that is a prefix of the moves; the earlier entry wins a tie. */
export function lookupOpening(
  movesSan: readonly string[],
  table: readonly OpeningEntry[] = OPENINGS,
): Opening | null {
  if (movesSan.length === 0) return null;
  let best: OpeningEntry | null = null;
  for (const entry of table) {
    if (entry.moves.length > movesSan.length) continue;
    if (best && entry.moves.length <= best.moves.length) continue;
    if (entry.moves.every((san, i) => san === movesSan[i])) best = entry;
  }
  return best && { eco: best.eco, name: best.name };
}
