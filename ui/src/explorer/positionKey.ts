// A position's key: what its FEN says without the two move counters (pieces, side to move,
// castling rights, en-passant square as the FEN writes it), folded into two 32-bit words. Two
// words rather than the FEN text keep a 20,000-game index in typed arrays, and make the key
// without writing any text on every ply.
import type { Chess } from 'chessops/chess';
import type { SquareSet } from 'chessops/squareSet';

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
  const sets: SquareSet[] = [
    board.white,
    board.pawn,
    board.knight,
    board.bishop,
    board.rook,
    board.queen,
    board.king,
    pos.castles.castlingRights,
  ];
  let a = 0x9e3779b9 | 0;
  let b = 0x7f4a7c15 | 0;
  for (let i = 0; i < sets.length; i++) {
    const s = sets[i];
    a = mixA(mixA(a, s.lo), s.hi);
    b = mixB(mixB(b, s.hi), s.lo);
  }
  // The FEN names an en-passant square only when a capture there is legal.
  const ep = pos.epSquare === undefined ? -1 : (pos.toSetup().epSquare ?? -1);
  const tail = (pos.turn === 'white' ? 1 : 2) | ((ep + 1) << 2);
  a = mixA(a, tail);
  b = mixB(b, tail);
  out.a = a >>> 0;
  out.b = b >>> 0;
  return out;
}
