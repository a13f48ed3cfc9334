import type { Role } from 'chessops';
import table from '@data/piece-words.json';

/** French words for one kind of piece; the server embeds the same table. */
export interface PieceWords {
  noun: string;
  plural: string;
  withArticle: string;
  /** SAN letter ("C" for the knight). */
  letter: string;
}

export const PIECE_WORDS: Readonly<Record<Role, PieceWords>> = table;
