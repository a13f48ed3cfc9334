// SAN and FEN of each move while reading long annotated games. The rules library's SAN writer
// asks for the game's outcome after every move (all legal replies) while only a move giving
// check can mate, and its FEN writer looks up all 64 squares one by one: both take most of
// the time of reading a large study.
import {
  bishopAttacks,
  kingAttacks,
  knightAttacks,
  queenAttacks,
  rookAttacks,
} from 'chessops/attacks';
import type { Chess } from 'chessops/chess';
import { makeCastlingFen, makeFen } from 'chessops/fen';
import { makeSanAndPlay } from 'chessops/san';
import { SquareSet } from 'chessops/squareSet';
import type { NormalMove, Role } from 'chessops/types';
import { makeSquare, squareFile, squareRank } from 'chessops/util';

const FILES = 'abcdefgh';
const LETTER: Record<Role, string> = {
  pawn: '',
  knight: 'N',
  bishop: 'B',
  rook: 'R',
  queen: 'Q',
  king: 'K',
};

function sameRole(pos: Chess, role: Role, to: number): SquareSet {
  const b = pos.board;
  if (role === 'king') return kingAttacks(to).intersect(b.king);
  if (role === 'queen') return queenAttacks(to, b.occupied).intersect(b.queen);
  if (role === 'rook') return rookAttacks(to, b.occupied).intersect(b.rook);
  if (role === 'bishop') return bishopAttacks(to, b.occupied).intersect(b.bishop);
  return knightAttacks(to).intersect(b.knight);
}

/** The move's SAN, check and mate marks included; `pos` is played. */
export function sanAndPlay(pos: Chess, move: NormalMove): string {
  const role = pos.board.getRole(move.from);
  const castle =
    role === 'king' && (pos.board[pos.turn].has(move.to) || Math.abs(move.to - move.from) === 2);
  if (!role || castle) return makeSanAndPlay(pos, move);
  const capture =
    pos.board.occupied.has(move.to) ||
    (role === 'pawn' && squareFile(move.from) !== squareFile(move.to));
  let san = LETTER[role];
  if (role !== 'pawn' && role !== 'king') {
    let others = sameRole(pos, role, move.to).intersect(pos.board[pos.turn]).without(move.from);
    if (others.nonEmpty()) {
      const ctx = pos.ctx();
      for (const from of others)
        if (!pos.dests(from, ctx).has(move.to)) others = others.without(from);
      if (others.nonEmpty()) {
        let row = false;
        let column = others.intersects(SquareSet.fromRank(squareRank(move.from)));
        if (others.intersects(SquareSet.fromFile(squareFile(move.from)))) row = true;
        else column = true;
        if (column) san += FILES[squareFile(move.from)];
        if (row) san += String(squareRank(move.from) + 1);
      }
    }
  } else if (role === 'pawn' && capture) san = FILES[squareFile(move.from)];
  if (capture) san += 'x';
  san += makeSquare(move.to);
  if (move.promotion) san += `=${LETTER[move.promotion]}`;
  pos.play(move);
  if (!pos.isCheck()) return san;
  return pos.isCheckmate() ? `${san}#` : `${san}+`;
}

const ROLES: [Role, string, string][] = [
  ['pawn', 'P', 'p'],
  ['knight', 'N', 'n'],
  ['bishop', 'B', 'b'],
  ['rook', 'R', 'r'],
  ['queen', 'Q', 'q'],
  ['king', 'K', 'k'],
];
// Reused by every call: the FEN writer makes no garbage besides its string.
const cells: string[] = new Array<string>(64).fill('');
const out: (string | number)[] = [];

function place(bits: number, offset: number, ch: string): void {
  for (let x = bits; x !== 0; x &= x - 1) cells[offset + 31 - Math.clz32(x & -x)] = ch;
}

/** The FEN of a standard position, as the rules library writes it. */
export function fenOf(pos: Chess): string {
  if (pos.epSquare !== undefined) return makeFen(pos.toSetup());
  const board = pos.board;
  cells.fill('');
  const { white, black } = board;
  for (const [role, up, low] of ROLES) {
    const set = board[role];
    place(set.lo & white.lo, 0, up);
    place(set.hi & white.hi, 32, up);
    place(set.lo & black.lo, 0, low);
    place(set.hi & black.hi, 32, low);
  }
  // Built as an array and joined: a string grown one piece at a time stays a chain of pieces
  // in memory, some 2 kB per position.
  out.length = 0;
  for (let rank = 7; rank >= 0; rank--) {
    let empty = 0;
    for (let file = 0; file < 8; file++) {
      const c = cells[rank * 8 + file];
      if (c === '') empty++;
      else {
        if (empty > 0) out.push(empty);
        empty = 0;
        out.push(c);
      }
    }
    if (empty > 0) out.push(empty);
    out.push(rank > 0 ? '/' : ' ');
  }
  const half = Math.min(pos.halfmoves, 150);
  const full = Math.min(Math.max(pos.fullmoves, 1), 9999);
  const rights = pos.castles.castlingRights;
  const castling = rights.isEmpty() ? '-' : makeCastlingFen(board, rights);
  out.push(pos.turn[0], ' ', castling, ' - ', half, ' ', full);
  return out.join('');
}
