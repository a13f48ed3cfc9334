// A position's key: what its FEN says without the two move counters (pieces, side to move,
// castling rights, en-passant square as the FEN writes it), folded into two 32-bit words. Two
// words rather than the FEN text keep a 20,000-game index in typed arrays, and make the key
// without writing any text on every ply.
import type { Chess } from 'chessops/chess';
import { pawnAttacks } from 'chessops/attacks';
import type { SquareSet } from 'chessops/squareSet';
import { opposite } from 'chessops/util';

export interface PositionKey {
  a: number;
  b: number;
}

// Two independent multiply-xorshift mixes over the same words.
function mixA(h: number, word: number): number {
  h = Math.imul(h ^ word, 0x85ebca6b);
  return (h ^ (h >>> 13)) | 0;
}
function mixB(h: number, word: number): number {
  h = Math.imul(h ^ word, 0xc2b2ae35);
  return (h ^ (h >>> 16)) | 0;
}

/** The key of a position; `out` is filled and returned, so the hot loop allocates nothing. */
export function positionKey(pos: Chess, out: PositionKey = { a: 0, b: 0 }): PositionKey {
  const board = pos.board;
  let a = 0x9e3779b9 | 0;
  let b = 0x7f4a7c15 | 0;
  const take = (s: SquareSet) => {
    a = mixA(mixA(a, s.lo), s.hi);
    b = mixB(mixB(b, s.hi), s.lo);
  };
  take(board.white);
  take(board.pawn);
  take(board.knight);
  take(board.bishop);
  take(board.rook);
  take(board.queen);
  take(board.king);
  take(pos.castles.castlingRights);
  const tail = (pos.turn === 'white' ? 1 : 2) | ((fenEpSquare(pos) + 1) << 2);
  a = mixA(a, tail);
  b = mixB(b, tail);
  out.a = a >>> 0;
  out.b = b >>> 0;
  return out;
}

/** The en-passant square as the FEN writes it (only when a capture there is legal), else -1. */
function fenEpSquare(pos: Chess): number {
  const ep = pos.epSquare;
  if (ep === undefined) return -1;
  // Most double steps leave no pawn beside them: no capture, no need to ask for legality.
  const takers = pos.board.pieces(pos.turn, 'pawn').intersect(pawnAttacks(opposite(pos.turn), ep));
  if (takers.isEmpty()) return -1;
  return pos.toSetup().epSquare ?? -1;
}
