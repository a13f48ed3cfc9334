import families from '@data/opening-families.json';
import table from '@data/openings.json';
import { START_FEN } from './position';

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

export const IRREGULAR_OPENING = 'Ouverture irrégulière';
export const START_POSITION = 'Position de départ';
export const CUSTOM_POSITION = 'Position personnalisée';

/** Names of the first moves of a game, for lines the table does not know. */
const FAMILIES: Readonly<Record<string, string>> = families;

/**
 * The label over the board: the deepest line of the table the moves follow, else the family
 * of the first move ("Ouverture irrégulière" when it has none). Only a game from the standard
 * start has an opening; any other start is a set-up position.
 */
export function openingLabel(movesSan: readonly string[], startFen: string = START_FEN): string {
  if (startFen.split(' ')[0] !== START_FEN.split(' ')[0]) return CUSTOM_POSITION;
  if (movesSan.length === 0) return START_POSITION;
  const found = lookupOpening(movesSan);
  if (found) return found.name;
  return Object.hasOwn(FAMILIES, movesSan[0]) ? FAMILIES[movesSan[0]] : IRREGULAR_OPENING;
}
