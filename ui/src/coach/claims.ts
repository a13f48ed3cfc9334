import { isNormal, makeSquare, parseUci } from 'chessops';
import { PIECE_WORDS } from '../chess/pieceWords';
import { lenientPosition } from '../chess/position';
import { pieceLabel } from './pieceWords';

/** A move the answer may legitimately mention: the position before it and the move. */
export interface MoveEvidence {
  fenBefore: string;
  uci: string;
}

// ASCII word boundaries on purpose: "retour en d5" must not read as a rook claim.
const NOUNS = Object.values(PIECE_WORDS)
  .map((w) => w.noun)
  .join('|');
const PIECE_CLAIM = new RegExp(
  `\\b(${NOUNS})s?\\s+(?:(?:blanc|noir)(?:he|s|hes|es|e)?\\s+)?(?:(?:en|de|sur|à|vers|depuis)\\s+)?([a-h][1-8])\\b`,
  'g',
);
const MOVE_CLAIM = /\b([a-h][1-8])\s?[-–]\s?([a-h][1-8])\b/g;

/**
 * Pieces and moves named in the answer that neither the position nor the evidence moves
 * support, without repeats: piece claims first, then move claims.
 */
export function findFalseClaims(
  answer: string,
  fen: string,
  evidence: readonly MoveEvidence[],
): string[] {
  const pos = lenientPosition(fen);
  if (!pos) return [];

  const labels = new Set<string>();
  for (const [square, piece] of pos.board) labels.add(pieceLabel(piece.role, square));
  const moves = new Set<string>();
  for (const e of evidence) {
    const before = lenientPosition(e.fenBefore);
    const move = parseUci(e.uci);
    if (!before || !move || !isNormal(move)) continue;
    const role = before.board.getRole(move.from);
    if (!role) continue;
    labels.add(pieceLabel(role, move.from));
    labels.add(pieceLabel(role, move.to));
    moves.add(makeSquare(move.from) + makeSquare(move.to));
  }

  const text = answer.toLowerCase();
  const claims: string[] = [];
  const add = (claim: string) => {
    if (!claims.includes(claim)) claims.push(claim);
  };
  for (const m of text.matchAll(PIECE_CLAIM)) {
    const claim = `${m[1]} ${m[2]}`;
    if (!labels.has(claim)) add(claim);
  }
  for (const m of text.matchAll(MOVE_CLAIM)) {
    if (!moves.has(m[1] + m[2])) add(m[0]);
  }
  return claims;
}
