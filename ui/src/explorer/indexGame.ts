// What the position index keeps of a library record: its moves and the few fields the
// explorer shows or filters on. Small and plain, so records cross to the worker cheaply.
import type { GameMode, SavedGame } from '../savedGames/library';

/** A result from White's side. */
export type WhiteResult = '1-0' | '0-1' | '1/2-1/2' | '*';

export interface IndexGame {
  id: string;
  pgn: string;
  mode: GameMode;
  /** The player's colour, when the record knows it. */
  playerColor?: 'white' | 'black';
  result: WhiteResult;
  timestamp: number;
  whiteName: string;
  blackName: string;
}

const TAG_RESULT = /\[Result\s+"(1-0|0-1|1\/2-1\/2|\*)"\]/;

/** The game's result from White's side: the player's result where it is known, else the tag. */
export function whiteResultOf(game: SavedGame): WhiteResult {
  if (game.inProgress) return '*';
  if (game.playerColor && game.playerResult) {
    if (game.playerResult === 'draw') return '1/2-1/2';
    const whiteWon = (game.playerResult === 'win') === (game.playerColor === 'white');
    return whiteWon ? '1-0' : '0-1';
  }
  return (TAG_RESULT.exec(game.pgn)?.[1] as WhiteResult | undefined) ?? '*';
}

export function indexGameOf(game: SavedGame): IndexGame {
  const entry: IndexGame = {
    id: game.id,
    pgn: game.pgn,
    mode: game.mode,
    result: whiteResultOf(game),
    timestamp: game.timestamp,
    whiteName: game.whiteName,
    blackName: game.blackName,
  };
  if (game.playerColor) entry.playerColor = game.playerColor;
  return entry;
}
