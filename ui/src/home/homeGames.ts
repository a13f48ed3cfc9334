import { isResumable } from '../ui/GameRow';
import type { SavedGame } from '../savedGames/library';

export const RECENT_GAMES_SHOWN = 4;

/**
 * The home screen's two lists from the library (already newest first): the game to resume
 * and up to four others. Stops scanning early: the library may hold 20,000 games.
 */
export function homeGames(games: readonly SavedGame[]): {
  inProgress: SavedGame | null;
  recent: SavedGame[];
} {
  let inProgress: SavedGame | null = null;
  for (const game of games) {
    if (isResumable(game)) {
      inProgress = game;
      break;
    }
  }
  const recent: SavedGame[] = [];
  for (const game of games) {
    if (recent.length === RECENT_GAMES_SHOWN) break;
    if (game !== inProgress) recent.push(game);
  }
  return { inProgress, recent };
}
