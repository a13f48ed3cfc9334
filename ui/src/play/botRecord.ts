import type { BotMatch } from '../bot/match';
import { playstyleById } from '../bot/playstyles';
import { lookupOpening } from '../chess/openings';
import type { MoveTree } from '../chess/tree';
import {
  playedAtText,
  type PlayerResult,
  type SavedGame,
  type StoredClock,
} from '../savedGames/library';

export const IN_PROGRESS_LABEL = 'En cours';

/** The bot's name in the library: "Bot {label} ({elo})". */
export function botLibraryName(match: Pick<BotMatch, 'elo' | 'playstyle'>): string {
  return `Bot ${playstyleById(match.playstyle)?.label ?? match.playstyle} (${match.elo})`;
}

/**
 * The library record of a bot game: "En cours" while it runs, the result once ended. Null
 * while the game has no move (such a game is never stored).
 */
export function botGameRecord(
  match: BotMatch,
  tree: MoveTree,
  playerName: string,
  end: { text: string; result: PlayerResult } | null,
  clock: StoredClock | null = null,
): SavedGame | null {
  const line = tree.getMainlineNodes();
  if (line.length === 0) return null;
  const bot = botLibraryName(match);
  const human = match.humanColor === 'white';
  const opening = lookupOpening(line.map((n) => n.san ?? ''));
  const record: SavedGame = {
    id: match.id,
    timestamp: match.startedAt,
    playedAt: playedAtText(match.startedAt),
    mode: 'bot',
    whiteName: human ? playerName : bot,
    blackName: human ? bot : playerName,
    resultLabel: end ? end.text : IN_PROGRESS_LABEL,
    playerColor: match.humanColor,
    bot: { elo: match.elo, playstyle: match.playstyle },
    pgn: tree.toPgn(),
  };
  if (end) record.playerResult = end.result;
  else record.inProgress = true;
  if (opening) record.openingName = opening.name;
  if (clock) record.clock = clock;
  return record;
}
