import table from '@data/opening-book.json';
import { DEFAULT_PLAYSTYLE_ID } from './playstyles';

/** Space-joined SAN moves played so far → per playstyle, the SAN moves to choose from. */
export type OpeningBook = Readonly<Record<string, Readonly<Record<string, readonly string[]>>>>;

export const OPENING_BOOK: OpeningBook = table;

/** The book is consulted only this early in a game. */
export const BOOK_MAX_PLIES = 8;

/**
 * The book's choices after these moves for a style; a style without its own list uses the
 * balanced one, and no list at all means no book move.
 */
export function bookCandidates(
  movesSan: readonly string[],
  styleId: string,
  book: OpeningBook = OPENING_BOOK,
): readonly string[] {
  if (movesSan.length > BOOK_MAX_PLIES) return [];
  const entry = book[movesSan.join(' ')];
  if (!entry) return [];
  return entry[styleId] ?? entry[DEFAULT_PLAYSTYLE_ID] ?? [];
}

/** One book move picked uniformly at random, or undefined when the book is silent. */
export function pickBookMove(
  movesSan: readonly string[],
  styleId: string,
  random: () => number = Math.random,
  book: OpeningBook = OPENING_BOOK,
): string | undefined {
  const list = bookCandidates(movesSan, styleId, book);
  if (list.length === 0) return undefined;
  return list[Math.min(list.length - 1, Math.floor(random() * list.length))];
}
