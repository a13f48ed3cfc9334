import { attacks, SquareSet, type Color, type Piece, type Role, type Square } from 'chessops';
import type { Chess } from 'chessops/chess';
import { lenientPosition } from '../chess/position';
import { frenchSpaces } from './frenchText';
import { pieceLabel } from './pieceWords';

/** Values for comparisons and material; the king is the dearest attacker and target. */
const FACT_VALUE: Record<Role, number> = {
  pawn: 1,
  knight: 3,
  bishop: 3,
  rook: 5,
  queen: 9,
  king: 100,
};

export const MAX_FACTS = 14;

const other = (c: Color): Color => (c === 'white' ? 'black' : 'white');

/** Every square the piece attacks on this board; pins, checks and legality ignored. */
function attackSet(pos: Chess, square: Square, piece: Piece, occupied = pos.board.occupied) {
  return attacks(piece, square, occupied);
}

/** Squares of `by`'s pieces attacking `target`, ascending. */
function attackersOf(pos: Chess, target: Square, by: Color): Square[] {
  const found: Square[] = [];
  for (const sq of pos.board[by]) {
    const piece = pos.board.get(sq)!;
    if (attackSet(pos, sq, piece).has(target)) found.push(sq);
  }
  return found;
}

function labelAt(pos: Chess, sq: Square): string {
  return pieceLabel(pos.board.getRole(sq)!, sq);
}

function material(pos: Chess, color: Color): number {
  let sum = 0;
  for (const sq of pos.board[color]) {
    const role = pos.board.getRole(sq)!;
    if (role !== 'king') sum += FACT_VALUE[role];
  }
  return sum;
}

function attackedPieces(pos: Chess, s: Color, side: string): string[] {
  const out: string[] = [];
  const o = other(s);
  for (const sq of pos.board[s]) {
    const role = pos.board.getRole(sq)!;
    if (role === 'king') continue;
    const attackers = attackersOf(pos, sq, o);
    if (attackers.length === 0) continue;
    const cheapest = Math.min(...attackers.map((a) => FACT_VALUE[pos.board.getRole(a)!]));
    const defended = attackersOf(pos, sq, s).length > 0;
    const by = attackers.map((a) => labelAt(pos, a)).join(' et ');
    const label = pieceLabel(role, sq);
    if (!defended) out.push(`Pièce ${side} attaquée et non défendue : ${label} (par ${by}).`);
    else if (cheapest < FACT_VALUE[role])
      out.push(`Pièce ${side} attaquée par une pièce moins chère : ${label} (par ${by}).`);
  }
  return out;
}

function forks(pos: Chess, s: Color, side: string): string[] {
  const out: string[] = [];
  const o = other(s);
  for (const sq of pos.board[s]) {
    const piece = pos.board.get(sq)!;
    if (piece.role === 'king') continue;
    const value = FACT_VALUE[piece.role];
    const targets: Square[] = [];
    for (const t of attackSet(pos, sq, piece).intersect(pos.board[o])) {
      const role = pos.board.getRole(t)!;
      const undefendedPiece = role !== 'pawn' && attackersOf(pos, t, o).length === 0;
      if (FACT_VALUE[role] > value || undefendedPiece) targets.push(t);
    }
    if (targets.length >= 2) {
      const list = targets.map((t) => labelAt(pos, t)).join(' et ');
      out.push(`Fourchette ${side} : ${pieceLabel(piece.role, sq)} attaque ${list}.`);
    }
  }
  return out;
}

function pins(pos: Chess, s: Color, side: string): string[] {
  const king = pos.board.kingOf(s);
  if (king === undefined) return [];
  const out: string[] = [];
  const sliders = pos.board[other(s)].intersect(
    pos.board.bishop.union(pos.board.rook).union(pos.board.queen),
  );
  for (const q of sliders) {
    const piece = pos.board.get(q)!;
    const reach = attackSet(pos, q, piece);
    if (reach.has(king)) continue;
    for (const x of reach.intersect(pos.board[s])) {
      const through = attackSet(pos, q, piece, pos.board.occupied.without(x));
      if (through.has(king))
        out.push(`Pièce ${side} clouée sur son roi : ${labelAt(pos, x)} (par ${labelAt(pos, q)}).`);
    }
  }
  return out;
}

function development(pos: Chess, s: Color, side: string): string[] {
  if (pos.fullmoves > 14) return [];
  const out: string[] = [];
  const firstRank = SquareSet.fromRank(s === 'white' ? 0 : 7);
  const minors = pos.board[s]
    .intersect(pos.board.knight.union(pos.board.bishop))
    .intersect(firstRank);
  if (minors.nonEmpty()) {
    const labels = [...minors].map((sq) => labelAt(pos, sq)).join(', ');
    const plural = side === 'adverse' ? 'adverses' : side;
    out.push(`Pièces ${plural} encore à développer : ${labels}.`);
  }
  const kingHome = s === 'white' ? 4 : 60;
  if (pos.board.kingOf(s) === kingHome) out.push(`Le roi ${side} est encore au centre.`);
  return out;
}

/**
 * Short French sentences about the position that a language model may rely on: check,
 * material, threatened pieces, forks, pins and development, seen from the player's side.
 */
export function positionFacts(fen: string, playerColor: Color): string[] {
  const pos = lenientPosition(fen);
  if (!pos) return [];
  const sideWord = (c: Color) => (c === playerColor ? 'du joueur' : 'adverse');
  const facts: string[] = [];

  if (pos.isCheck()) facts.push(`Le roi ${sideWord(pos.turn)} est en échec.`);

  const d = material(pos, playerColor) - material(pos, other(playerColor));
  if (d === 0) facts.push('Matériel égal.');
  else
    facts.push(
      `Le joueur a ${Math.abs(d)} ${Math.abs(d) > 1 ? 'points' : 'point'} de matériel de ${d > 0 ? 'plus' : 'moins'}.`,
    );

  for (const s of [playerColor, other(playerColor)]) {
    const side = sideWord(s);
    facts.push(
      ...attackedPieces(pos, s, side),
      ...forks(pos, s, side),
      ...pins(pos, s, side),
      ...development(pos, s, side),
    );
  }
  return facts.slice(0, MAX_FACTS).map(frenchSpaces);
}
