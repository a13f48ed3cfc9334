// The explorer's answers over the position index: the moves played from a position with their
// results, the last games that reached it, and where a line leaves the player's games.
import { normalizeMove } from 'chessops/chess';
import { makeSan } from 'chessops/san';
import { makeFen } from 'chessops/fen';
import { makeUci, parseUci } from 'chessops/util';
import type { GameMode } from '../savedGames/library';
import { lenientPosition, START_FEN } from '../chess/position';
import type { WhiteResult } from './indexGame';
import { codeMove, moveCode, NO_MOVE, type IndexedGame, type PositionIndex } from './positionIndex';
import { positionKey, type PositionKey } from './positionKey';

export type ColorFilter = 'white' | 'black' | 'both';
export type SourceFilter = GameMode | 'all';

export interface ExplorerFilter {
  color: ColorFilter;
  source: SourceFilter;
}

export const ALL_GAMES: ExplorerFilter = { color: 'both', source: 'all' };

/** Wins, draws, losses: the player's where the game knows their colour, else White's. */
export interface Tally {
  games: number;
  wins: number;
  draws: number;
  losses: number;
}

export interface ExplorerRow extends Tally {
  uci: string;
  san: string;
}

export interface ExplorerGame {
  id: string;
  whiteName: string;
  blackName: string;
  result: WhiteResult;
  timestamp: number;
  /** The ply at which the game reached the position. */
  ply: number;
}

export interface ExplorerAnswer {
  /** Games that reached the position (with or without a move from it). */
  games: number;
  rows: ExplorerRow[];
  /** The latest games that reached it, newest first. */
  recent: ExplorerGame[];
}

export const RECENT_GAMES = 8;

let stamps = new Int32Array(1024);
let firstMoves = new Uint16Array(1024);
let lookups = 0;

/** Points scored per game with a result, as a percentage; NaN without one. */
export function scorePercent(t: Tally): number {
  const decided = t.wins + t.draws + t.losses;
  return decided === 0 ? NaN : ((t.wins + t.draws / 2) / decided) * 100;
}

/** Whether the game counts under the filter. */
export function passes(game: IndexedGame, filter: ExplorerFilter): boolean {
  if (filter.source !== 'all' && game.mode !== filter.source) return false;
  return filter.color === 'both' || game.playerColor === filter.color;
}

/** Adds a game's result to a tally, from the player's side when the game knows it. */
export function count(t: Tally, game: { playerColor?: 'white' | 'black'; result: WhiteResult }) {
  t.games++;
  if (game.result === '*') return;
  if (game.result === '1/2-1/2') t.draws++;
  else if ((game.result === '1-0') === (game.playerColor !== 'black')) t.wins++;
  else t.losses++;
}

export function keyOfFen(fen: string): PositionKey | null {
  const pos = lenientPosition(fen);
  return pos ? positionKey(pos) : null;
}

/** The moves played from a position, most played first, and the last games there. */
export function lookup(index: PositionIndex, fen: string, filter: ExplorerFilter): ExplorerAnswer {
  const pos = lenientPosition(fen);
  const answer: ExplorerAnswer = { games: 0, rows: [], recent: [] };
  if (!pos) return answer;
  const byMove = new Map<number, Tally>();
  // A game that comes back to the position counts once per move and once in all.
  // Games seen at this lookup are stamped by slot; the few that come back to the position keep
  // the moves they played there, so each counts once per move.
  if (stamps.length < index.slots) {
    stamps = new Int32Array(Math.max(index.slots, 2 * stamps.length));
    firstMoves = new Uint16Array(stamps.length);
  }
  const stamp = ++lookups;
  const again = new Map<number, number[]>();
  let reached = 0;
  const recent: ExplorerGame[] = [];
  const later = (x: { timestamp: number; id: string }, y: { timestamp: number; id: string }) =>
    x.timestamp > y.timestamp || (x.timestamp === y.timestamp && x.id < y.id);
  index.forEachVisit(positionKey(pos), (game, move, ply, slot) => {
    if (!passes(game, filter)) return;
    if (stamps[slot] !== stamp) {
      stamps[slot] = stamp;
      reached++;
      if (recent.length < RECENT_GAMES || later(game, recent[recent.length - 1])) {
        const entry: ExplorerGame = {
          id: game.id,
          whiteName: game.whiteName,
          blackName: game.blackName,
          result: game.result,
          timestamp: game.timestamp,
          ply,
        };
        let at = recent.length;
        while (at > 0 && later(entry, recent[at - 1])) at--;
        recent.splice(at, 0, entry);
        if (recent.length > RECENT_GAMES) recent.pop();
      }
      firstMoves[slot] = move;
    } else {
      // Visits come latest first: the game is opened where it first reached the position.
      const shown = recent.find((g) => g.id === game.id);
      if (shown) shown.ply = ply;
      if (move === NO_MOVE) return;
      let moves = again.get(slot);
      if (!moves) again.set(slot, (moves = [firstMoves[slot]]));
      if (moves.includes(move)) return;
      moves.push(move);
    }
    if (move === NO_MOVE) return;
    let t = byMove.get(move);
    if (!t) {
      t = { games: 0, wins: 0, draws: 0, losses: 0 };
      byMove.set(move, t);
    }
    count(t, game);
  });
  answer.games = reached;
  for (const [code, t] of byMove) {
    const move = codeMove(code);
    answer.rows.push({ uci: makeUci(move), san: makeSan(pos, move), ...t });
  }
  answer.rows.sort((x, y) => y.games - x.games || (x.san < y.san ? -1 : 1));
  answer.recent = recent;
  return answer;
}

/**
 * For each (position, move) asked, whether some library game played it; an empty move asks
 * whether some game reached the position.
 */
export function playedMoves(index: PositionIndex, asked: readonly [string, string][]): boolean[] {
  return asked.map(([fen, uci]) => {
    const pos = lenientPosition(fen);
    if (pos && uci === '') return index.reached(positionKey(pos));
    const move = parseUci(uci);
    if (!pos || !move || !('from' in move)) return false;
    // Castling reaches the index as king takes rook, whichever form the board used.
    const normal = normalizeMove(pos, move);
    return 'from' in normal && index.played(positionKey(pos), moveCode(normal));
  });
}

export interface OpeningLine extends Tally {
  /** The line in SAN, the player's first move last ("e4", or "e4 c5" as Black). */
  sans: string[];
}

export interface OpeningsSummary {
  white: OpeningLine[];
  black: OpeningLine[];
}

export const TOP_OPENINGS = 5;

/** The player's most played first moves: as White from the start, as Black after each reply. */
export function openingsSummary(index: PositionIndex): OpeningsSummary {
  const line = (sans: string[], row: ExplorerRow): OpeningLine => ({
    sans,
    games: row.games,
    wins: row.wins,
    draws: row.draws,
    losses: row.losses,
  });
  const asWhite: ExplorerFilter = { color: 'white', source: 'all' };
  const asBlack: ExplorerFilter = { color: 'black', source: 'all' };
  const white = lookup(index, START_FEN, asWhite).rows.map((row) => line([row.san], row));
  const black: OpeningLine[] = [];
  for (const first of lookup(index, START_FEN, asBlack).rows) {
    const pos = lenientPosition(START_FEN)!;
    pos.play(parseUci(first.uci)!);
    for (const row of lookup(index, makeFen(pos.toSetup()), asBlack).rows)
      black.push(line([first.san, row.san], row));
  }
  const text = (l: OpeningLine) => l.sans.join(' ');
  black.sort((x, y) => y.games - x.games || (text(x) < text(y) ? -1 : 1));
  return { white: white.slice(0, TOP_OPENINGS), black: black.slice(0, TOP_OPENINGS) };
}
