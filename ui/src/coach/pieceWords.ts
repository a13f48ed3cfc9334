import { makeSquare, type Role, type Square } from 'chessops';

/** French piece nouns, shared by the facts and the claim checker. */
export const PIECE_NAME_FR: Record<Role, string> = {
  pawn: 'pion',
  knight: 'cavalier',
  bishop: 'fou',
  rook: 'tour',
  queen: 'dame',
  king: 'roi',
};

/** 'cavalier f3' */
export const pieceLabel = (role: Role, square: Square): string =>
  `${PIECE_NAME_FR[role]} ${makeSquare(square)}`;
