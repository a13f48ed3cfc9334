import { parseBoardFen } from 'chessops/fen';

export type CapturedRole = 'queen' | 'rook' | 'bishop' | 'knight' | 'pawn';

/** Display order of captured pieces, most valuable first. */
export const CAPTURED_ORDER: readonly CapturedRole[] = [
  'queen',
  'rook',
  'bishop',
  'knight',
  'pawn',
];

const START_COUNT: Record<CapturedRole, number> = {
  queen: 1,
  rook: 2,
  bishop: 2,
  knight: 2,
  pawn: 8,
};
const VALUE: Record<CapturedRole, number> = { queen: 9, rook: 5, bishop: 3, knight: 3, pawn: 1 };

/** Black figurines with the text-presentation selector so no emoji font takes over. */
export const CAPTURED_SYMBOL: Record<CapturedRole, string> = {
  queen: '\u265B\uFE0E',
  rook: '\u265C\uFE0E',
  bishop: '\u265D\uFE0E',
  knight: '\u265E\uFE0E',
  pawn: '\u265F\uFE0E',
};

export interface CapturedMaterial {
  /** Pieces White has taken from Black, queen first. */
  white: CapturedRole[];
  /** Pieces Black has taken from White, queen first. */
  black: CapturedRole[];
  /** White's material minus Black's, in pawns. */
  balance: number;
}

const EMPTY: CapturedMaterial = { white: [], black: [], balance: 0 };

/**
 * Captured pieces are read off the position alone (no move history), so a promoted
 * piece simply shortens the captured list of its role.
 */
export function countCapturedMaterial(fen: string): CapturedMaterial {
  const parsed = parseBoardFen(fen.trim().split(/\s+/)[0] ?? '');
  if (parsed.isErr) return EMPTY;
  const board = parsed.value;
  const white: CapturedRole[] = [];
  const black: CapturedRole[] = [];
  let balance = 0;
  for (const role of CAPTURED_ORDER) {
    const whiteCount = board.pieces('white', role).size();
    const blackCount = board.pieces('black', role).size();
    for (let i = Math.max(0, START_COUNT[role] - blackCount); i > 0; i--) white.push(role);
    for (let i = Math.max(0, START_COUNT[role] - whiteCount); i > 0; i--) black.push(role);
    balance += VALUE[role] * (whiteCount - blackCount);
  }
  return { white, black, balance };
}

/** The "+n" a side's bar shows: only the side ahead gets a number. */
export function materialLead(balance: number, side: 'white' | 'black'): number {
  return Math.max(0, side === 'white' ? balance : -balance);
}
