// Search and source filter of the "Mes parties" list.
import type { GameMode, SavedGame } from '../savedGames/library';

export type LibraryFilter = 'all' | GameMode;

/** Chips in the order shown. */
export const LIBRARY_FILTERS: readonly { id: LibraryFilter; label: string }[] = [
  { id: 'all', label: 'Toutes' },
  { id: 'bot', label: 'Bot' },
  { id: 'multiplayer', label: 'Multi' },
  { id: 'chesscom', label: 'Chess.com' },
  { id: 'imported', label: 'Importée' },
];

export const LIBRARY_PAGE = 30;

// Records never change in place, so each one's search text is made once.
const haystacks = new WeakMap<SavedGame, string>();

function haystack(game: SavedGame): string {
  let text = haystacks.get(game);
  if (text === undefined) {
    text = `${game.whiteName} ${game.blackName} ${game.openingName ?? ''}`.toLowerCase();
    haystacks.set(game, text);
  }
  return text;
}

/** Records of the chosen source whose names or opening contain the trimmed query. */
export function filterGames(
  list: readonly SavedGame[],
  filter: LibraryFilter,
  query: string,
): SavedGame[] {
  const needle = query.trim().toLowerCase();
  return list.filter(
    (g) =>
      g != null &&
      (filter === 'all' || g.mode === filter) &&
      (needle === '' || haystack(g).includes(needle)),
  );
}
