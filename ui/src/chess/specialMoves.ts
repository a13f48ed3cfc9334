// The verdicts beyond the loss of winning chance, identical to the companion server's:
// - great: the engine's best move, in a position with a choice, that is not a plain recapture,
//   and that a two-line search shows to be the only move keeping the result (the second line
//   leaves the mover at least 10 points less winning chance);
// - brilliant: a "best" or "excellent" move, after which the mover is not losing (chance
//   above 30), that gives up material: along the move and the engine's reply line, cut to four
//   plies, the mover's material after each of the opponent's plies stays at least 2 points
//   below what it was (pawn gambits and trades do not count);
// - missed_win: a mistake or blunder right after the opponent's own, by a mover who was
//   winning (70 or more) and no longer is;
// - theory: a move still inside the opening table, from the standard start, that loses at most
//   5 points.
import type { Chess } from 'chessops/chess';
import { parseSquare, parseUci } from 'chessops/util';
import type { Classification } from './classify';
import type { OpeningEntry } from './openings';
import { strictPosition, START_FEN } from './position';

export const GREAT_MARGIN = 10;
export const WINNING_CHANCE = 70;
export const LOSING_CHANCE = 30;
const SACRIFICE_MATERIAL = 2;
const SACRIFICE_PLIES = 4;

/** Mover's material (pawn 1, minor 3, rook 5, queen 9) minus the opponent's. */
export function materialBalance(pos: Chess, side: 'white' | 'black'): number {
  const b = pos.board;
  const count = (role: 'pawn' | 'knight' | 'bishop' | 'rook' | 'queen', color: 'white' | 'black') =>
    b[role].intersect(b[color]).size();
  const other = side === 'white' ? 'black' : 'white';
  const worth = (color: 'white' | 'black') =>
    count('pawn', color) +
    3 * (count('knight', color) + count('bishop', color)) +
    5 * count('rook', color) +
    9 * count('queen', color);
  return worth(side) - worth(other);
}

/** Material given up along `line` (the played move, then the engine's continuation). */
export function isSacrifice(fenBefore: string, line: readonly string[]): boolean {
  const pos = strictPosition(fenBefore);
  const mover = pos.turn;
  const start = materialBalance(pos, mover);
  let opponentPlies = 0;
  for (let k = 0; k < line.length && k < SACRIFICE_PLIES; k++) {
    const move = parseUci(line[k]);
    if (!move || !pos.isLegal(move)) break;
    pos.play(move);
    if (k % 2 === 1) {
      opponentPlies++;
      if (materialBalance(pos, mover) > start - SACRIFICE_MATERIAL) return false;
    }
  }
  return opponentPlies > 0;
}

/**
 * Whether the played move needs the two-line search: the engine's best, at least two legal
 * moves, and not a capture on the square where the opponent's previous move captured.
 */
export function greatCandidate(
  fenBefore: string,
  playedUci: string,
  isEngineBest: boolean,
  previousCaptureSquare: string | null,
): boolean {
  if (!isEngineBest) return false;
  const pos = strictPosition(fenBefore);
  let legal = 0;
  for (const [, targets] of pos.allDests()) legal += targets.size();
  if (legal < 2) return false;
  const to = playedUci.slice(2, 4);
  const target = pos.board.get(parseSquare(to)!);
  const capture = target !== undefined && target.color !== pos.turn;
  return !(capture && previousCaptureSquare === to);
}

export interface TopTwo {
  firstUci: string;
  firstSan: string;
  firstCp: number;
  secondCp: number | null;
}

export const moverChance = (mover: 'white' | 'black', whiteChance: number): number =>
  mover === 'white' ? whiteChance : 100 - whiteChance;

export function isGreat(
  mover: 'white' | 'black',
  playedUci: string,
  playedSan: string,
  top: TopTwo,
  winPercent: (cp: number) => number,
): boolean {
  if (playedUci !== top.firstUci && playedSan !== top.firstSan) return false;
  if (top.secondCp === null) return false;
  const first = moverChance(mover, winPercent(top.firstCp));
  const second = moverChance(mover, winPercent(top.secondCp));
  return first - second >= GREAT_MARGIN;
}

const isError = (c: Classification | null): boolean => c === 'mistake' || c === 'blunder';

export function isMissedWin(
  base: Classification,
  previousBase: Classification | null,
  chanceBefore: number,
  chanceAfter: number,
): boolean {
  return (
    isError(base) &&
    isError(previousBase) &&
    chanceBefore >= WINNING_CHANCE &&
    chanceAfter < WINNING_CHANCE
  );
}

/** Whether the first `plies` moves of a game from the start are a prefix of a table line. */
export function isTheory(
  rootFen: string,
  movesSan: readonly string[],
  plies: number,
  table: readonly OpeningEntry[],
): boolean {
  if (rootFen !== START_FEN) return false;
  return table.some(
    (entry) =>
      entry.moves.length >= plies &&
      movesSan.slice(0, plies).every((san, i) => san === entry.moves[i]),
  );
}
