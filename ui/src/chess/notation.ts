import { makeSan } from 'chessops/san';
import type { Role } from 'chessops/types';
import { COLORS, isNormal } from 'chessops/types';
import { makeSquare, parseUci } from 'chessops/util';
import { PIECE_WORDS } from './pieceWords';
import { lenientPosition } from './position';

/** How SAN is shown: French piece letters or the English ones. */
export type Notation = 'fr' | 'en';

const ARTICLE = (role: Role): string => PIECE_WORDS[role].withArticle;
const NOUN = (role: Role): string => PIECE_WORDS[role].noun;

const SAN_LETTER: Record<string, Role> = {
  K: 'king',
  Q: 'queen',
  R: 'rook',
  B: 'bishop',
  N: 'knight',
};

const BOARD_ORDER: readonly Role[] = ['king', 'queen', 'rook', 'bishop', 'knight', 'pawn'];

const upperFirst = (text: string): string => text.charAt(0).toUpperCase() + text.slice(1);

/** A French sentence for a move; the UCI text itself when the move cannot be played there. */
export function describeMove(fen: string, uci: string): string {
  const pos = lenientPosition(fen);
  const move = parseUci(uci);
  if (!pos || !move || !isNormal(move) || !pos.isLegal(move)) return uci;
  const san = makeSan(pos, move);
  const ending = san.endsWith('#') ? ' : échec et mat' : san.endsWith('+') ? ' avec échec' : '';
  if (san.startsWith('O-O-O')) return `Grand roque${ending}`;
  if (san.startsWith('O-O')) return `Petit roque${ending}`;
  const mover = pos.board.getRole(move.from)!;
  const to = makeSquare(move.to);
  const victim = pos.board.getRole(move.to) ?? (san.includes('x') ? 'pawn' : undefined);
  const action = victim
    ? `prend ${ARTICLE(victim)} en ${to}`
    : mover === 'pawn'
      ? `avance en ${to}`
      : `va en ${to}`;
  const promotion = move.promotion
    ? ` et devient ${move.promotion === 'queen' || move.promotion === 'rook' ? 'une' : 'un'} ${NOUN(move.promotion)}`
    : '';
  return `${upperFirst(ARTICLE(mover))} ${makeSquare(move.from)} ${action}${promotion}${ending}`;
}

/** Every piece by side and role, then the side to move; empty when the FEN is not playable. */
export function describeBoard(fen: string): string {
  const pos = lenientPosition(fen);
  if (!pos) return '';
  const [white, black] = COLORS.map((color) =>
    BOARD_ORDER.flatMap((role) => {
      const squares = [...pos.board.pieces(color, role)].map(makeSquare);
      return squares.length ? [`${NOUN(role)} ${squares.join(' ')}`] : [];
    }).join(', '),
  );
  const turn = pos.turn === 'white' ? 'Blancs' : 'Noirs';
  return `Blancs : ${white}. Noirs : ${black}. Trait aux ${turn}.`;
}

/** French words for a White-view score; the side of a mate follows the score's sign. */
export function describeEval(cpWhite: number, mateWhite: number | null | undefined): string {
  const side = cpWhite >= 0 ? 'Blancs' : 'Noirs';
  if (mateWhite === 0) return 'échec et mat';
  if (mateWhite !== null && mateWhite !== undefined) {
    return `mat en ${Math.abs(mateWhite)} pour les ${side}`;
  }
  const a = Math.abs(cpWhite);
  if (a < 50) return 'position équilibrée';
  if (a < 150) return `léger avantage aux ${side}`;
  if (a < 350) return `net avantage aux ${side}`;
  return `avantage décisif aux ${side}`;
}

export function toFrenchLetters(san: string): string {
  return san.replace(/[KQRBN]/g, (letter) => PIECE_WORDS[SAN_LETTER[letter]].letter);
}

export function displaySan(san: string, notation: Notation): string {
  return notation === 'fr' ? toFrenchLetters(san) : san;
}

/** A line's score as players write it: "+1,3", "-0,4", "#4" (White mates), "#-2" (Black mates). */
export function evalNumber(cpWhite: number, mateWhite: number | null | undefined): string {
  if (mateWhite !== null && mateWhite !== undefined) return `#${mateWhite}`;
  const pawns = (Math.abs(cpWhite) / 100).toFixed(1).replace('.', ',');
  return `${cpWhite < 0 ? '-' : '+'}${pawns}`;
}
