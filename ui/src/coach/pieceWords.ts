import { makeSquare, type Role, type Square } from 'chessops';
import { PIECE_WORDS } from '../chess/pieceWords';

/** French piece nouns, shared by the facts and the claim checker. */
export const PIECE_NAME_FR = Object.fromEntries(
  Object.entries(PIECE_WORDS).map(([role, words]) => [role, words.noun]),
) as Record<Role, string>;

/** 'cavalier f3' */
export const pieceLabel = (role: Role, square: Square): string =>
  `${PIECE_NAME_FR[role]} ${makeSquare(square)}`;
