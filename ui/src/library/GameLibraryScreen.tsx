import { Search } from 'lucide-preact';
import { useMemo, useState } from 'preact/hooks';
import { GameRow } from '../ui/GameRow';
import type { SavedGame } from '../savedGames/library';
import { filterGames, LIBRARY_FILTERS, LIBRARY_PAGE, type LibraryFilter } from './libraryFilter';
import { Button } from '../ui/Button';
import { Card } from '../ui/Card';
import { TextInput } from '../ui/TextInput';
import { askConfirm, type Confirm } from '../ui/ConfirmDialog';

export interface GameLibraryScreenProps {
  games: readonly SavedGame[];
  /** Shown instead of the count and the list while the library cannot be shown (loading). */
  notice?: string | null;
  onAnalyze: (game: SavedGame) => void;
  onResume: (game: SavedGame) => void;
  onDelete: (id: string) => void;
  /** The app's confirm dialog unless told otherwise. */
  confirm?: Confirm;
}

/** "Mes parties": the whole library with search, source filter and paging. */
export function GameLibraryScreen({
  games,
  notice,
  onAnalyze,
  onResume,
  onDelete,
  confirm = (message) => askConfirm({ message, confirmLabel: 'Supprimer', destructive: true }),
}: GameLibraryScreenProps) {
  const [filter, setFilter] = useState<LibraryFilter>('all');
  const [query, setQuery] = useState('');
  const [shown, setShown] = useState(LIBRARY_PAGE);
  const matches = useMemo(() => filterGames(games, filter, query), [games, filter, query]);

  const chooseFilter = (next: LibraryFilter) => {
    setFilter(next);
    setShown(LIBRARY_PAGE);
  };
  const search = (text: string) => {
    setQuery(text);
    setShown(LIBRARY_PAGE);
  };
  const askDelete = async (id: string) => {
    if (await confirm('Supprimer cette partie ?')) onDelete(id);
  };

  return (
    <div class="mx-auto flex w-full max-w-4xl flex-col gap-4 p-4">
      <h1 class="text-2xl font-black tracking-tight text-zinc-100">
        {notice ? 'Mes parties' : `Mes parties (${matches.length})`}
      </h1>
      <div class="flex flex-col gap-3 sm:flex-row sm:items-center">
        <label class="relative flex-1">
          <Search
            size={16}
            class="pointer-events-none absolute left-3 top-1/2 -translate-y-1/2 text-zinc-500"
          />
          <TextInput
            type="search"
            value={query}
            onInput={search}
            placeholder="Joueur ou ouverture"
            aria-label="Joueur ou ouverture"
            class="pl-9"
          />
        </label>
        <div class="flex flex-wrap gap-2" role="group" aria-label="Filtrer par source">
          {LIBRARY_FILTERS.map((chip) => (
            <button
              key={chip.id}
              type="button"
              aria-pressed={chip.id === filter}
              onClick={() => chooseFilter(chip.id)}
              class={`rounded-full px-3 py-1.5 text-xs font-semibold transition-colors ${
                chip.id === filter
                  ? 'bg-amber-500 text-zinc-950'
                  : 'bg-zinc-800 text-zinc-300 hover:bg-zinc-700'
              }`}
            >
              {chip.label}
            </button>
          ))}
        </div>
      </div>
      {notice ? (
        <Card class="text-sm text-zinc-400">
          <p role="status" data-testid="library-notice">
            {notice}
          </p>
        </Card>
      ) : matches.length === 0 ? (
        <Card class="text-sm text-zinc-400">
          Aucune partie ici. Chaque partie jouée est enregistrée automatiquement.
        </Card>
      ) : (
        <div class="flex flex-col gap-2">
          {matches.slice(0, shown).map((game) => (
            <GameRow
              key={game.id}
              game={game}
              onAnalyze={onAnalyze}
              onResume={onResume}
              onDelete={askDelete}
            />
          ))}
        </div>
      )}
      {matches.length > shown && (
        <Button class="self-center" onClick={() => setShown(shown + LIBRARY_PAGE)}>
          Afficher plus
        </Button>
      )}
    </div>
  );
}
