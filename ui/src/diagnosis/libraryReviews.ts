// The player's judged moves of each reviewed library game, kept so that a second diagnosis of
// the same games needs no engine. Compact: most moves keep only what the figures count; blunders
// keep what the critical-blunder tiles show.
import type { Classification } from '../chess/classify';
import type { JudgedMove } from '../chess/diagnosisFigures';
import type { Opening } from '../chess/openings';
import { readValue, writeValue } from '../platform/store';

export const LIBRARY_REVIEWS_KEY = 'pawnforge_library_reviews_v1';
/** Games kept; the ones reviewed longest ago go first. */
export const LIBRARY_REVIEWS_CAP = 600;

type Stored = [number, number, Classification] | JudgedMove;

interface Entry {
  /** The side whose moves these are: a record's side can be set afterwards. */
  side: 'white' | 'black';
  opening: Opening | null;
  moves: Stored[];
}

export interface StoredReview {
  opening: Opening | null;
  moves: JudgedMove[];
}

type Reviews = Record<string, Entry>;

function stored(): Reviews {
  const v = readValue<unknown>(LIBRARY_REVIEWS_KEY);
  return v !== null && typeof v === 'object' && !Array.isArray(v) ? (v as Reviews) : {};
}

function pack(m: JudgedMove): Stored {
  return m.classification === 'blunder' ? m : [m.moveNumber, m.accuracy, m.classification];
}

function unpack(s: Stored): JudgedMove | null {
  if (Array.isArray(s)) {
    const [moveNumber, accuracy, classification] = s;
    if (typeof moveNumber !== 'number' || typeof accuracy !== 'number') return null;
    return {
      moveNumber,
      accuracy,
      classification,
      san: '',
      fenBefore: '',
      bestUci: '',
      chanceLoss: 0,
      evalDropPawns: 0,
    };
  }
  return s !== null && typeof s === 'object' && typeof s.moveNumber === 'number' ? s : null;
}

const isOpening = (o: unknown): o is Opening =>
  o !== null && typeof o === 'object' && typeof (o as Opening).eco === 'string';

/** The review kept for a game and side, or null. */
export function storedReview(id: string, side: 'white' | 'black'): StoredReview | null {
  const entry = stored()[id];
  if (!entry || entry.side !== side || !Array.isArray(entry.moves)) return null;
  const moves = entry.moves.map(unpack);
  if (!moves.every((m) => m !== null)) return null;
  return { opening: isOpening(entry.opening) ? entry.opening : null, moves: moves as JudgedMove[] };
}

/** Keeps a game's review, newest entry last, dropping the oldest past the cap. */
export function storeReview(id: string, side: 'white' | 'black', review: StoredReview): void {
  const rest = stored();
  const ids = Object.keys(rest).filter((k) => k !== id);
  const kept: Reviews = {};
  for (const k of ids.slice(Math.max(0, ids.length - LIBRARY_REVIEWS_CAP + 1))) kept[k] = rest[k];
  kept[id] = { side, opening: review.opening, moves: review.moves.map(pack) };
  writeValue(LIBRARY_REVIEWS_KEY, kept);
}
