// Promotion: when a move needs a piece choice, and the choices offered.
import { read } from 'chessground/fen';
import type { Key } from 'chessground/types';

export type PromotionPiece = 'q' | 'n' | 'r' | 'b';

export interface PromotionChoice {
  id: PromotionPiece;
  label: string;
  white: string;
  black: string;
}

// Each symbol ends with U+FE0E so it is drawn as text, not as an emoji.
export const PROMOTION_CHOICES: readonly PromotionChoice[] = [
  { id: 'q', label: 'Dame', white: '\u2655\uFE0E', black: '\u265B\uFE0E' },
  { id: 'n', label: 'Cavalier', white: '\u2658\uFE0E', black: '\u265E\uFE0E' },
  { id: 'r', label: 'Tour', white: '\u2656\uFE0E', black: '\u265C\uFE0E' },
  { id: 'b', label: 'Fou', white: '\u2657\uFE0E', black: '\u265D\uFE0E' },
];

/** A pawn going to a square of the first or eighth rank. */
export function isPromotionMove(fen: string, orig: string, dest: string): boolean {
  if (!dest.endsWith('8') && !dest.endsWith('1')) return false;
  return read(fen).get(orig as Key)?.role === 'pawn';
}

/** Colour of the piece on a square, if any. */
export function pieceColorAt(fen: string, square: string): 'white' | 'black' | undefined {
  return read(fen).get(square as Key)?.color;
}
