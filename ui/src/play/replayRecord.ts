import { parsePgn } from 'chessops/pgn';
import { lenientPosition, START_FEN } from '../chess/position';
import { MoveTree } from '../chess/tree';

export const UNREADABLE_RECORD =
  'Impossible de reprendre cette partie : son PGN est illisible ou contient un coup impossible.';

/**
 * The tree of a stored game, every main-line move replayed from its start position (the FEN
 * tag when there is one). Null when the text is not a game that can be played on: a bad FEN
 * tag, no move at all, or any move that cannot be played there. A shortened game would silently lose moves.
 */
export function replayRecord(pgn: string): MoveTree | null {
  const game = parsePgn(pgn)[0];
  if (!game) return null;
  const fen = game.headers.get('FEN');
  if (fen !== undefined && !lenientPosition(fen)) return null;
  const tree = new MoveTree(fen ?? START_FEN);
  let played = 0;
  for (const data of game.moves.mainline()) {
    if (!tree.playSan(data.san)) return null;
    played++;
  }
  // Games are stored from their first move on; a record without one holds no game.
  return played > 0 ? tree : null;
}
