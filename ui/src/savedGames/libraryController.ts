// Saved games as a signal, beside the settings store, owned by the main view; every change is
// stored at once.
import { computed, effect, signal, type ReadonlySignal } from '@preact/signals';
import { lateStatus } from '../platform/store';
import { createSettingsStore, type SettingsStore } from '../preferences/settingsStore';
import {
  clearSavedGames,
  deleteSavedGame,
  loadSavedGames,
  upsertManySavedGames,
  upsertSavedGames,
  prepareSavedGamesText,
  type SavedGame,
} from './library';
import { validSavedGames } from './savedGameRecord';

/** The settings come from their own store; the library hands them on with the games. */
export interface LibraryController extends SettingsStore {
  games: ReadonlySignal<readonly SavedGame[]>;
  /**
   * What to show where the library's list or counts would be while it cannot be shown:
   * "Chargement de tes parties…" until it has arrived (desktop), or why it could not be read.
   */
  libraryNotice: ReadonlySignal<string | null>;
  upsertGames(records: readonly SavedGame[]): readonly SavedGame[];
  /** Thousands of records at once (a restore), in steps so the page keeps answering. */
  upsertManyGames(
    records: readonly SavedGame[],
    pause: () => Promise<void>,
    cap?: number,
  ): Promise<readonly SavedGame[]>;
  deleteGame(id: string): void;
  clearGames(): void;
  dispose(): void;
}

const WARM_CHUNK = 500;
export const LOADING_TEXT = 'Chargement de tes parties…';

export function createLibraryController(
  settingsStore: SettingsStore = createSettingsStore(),
): LibraryController {
  // Screens get the sound records only; the store keeps every entry as it was read, so a record
  // this version cannot show is still in the file after the next write.
  const games = signal<readonly SavedGame[]>(validSavedGames(loadSavedGames()));
  const libraryNotice = computed(() => {
    const status = lateStatus.value;
    if (status.state === 'loading') return LOADING_TEXT;
    return status.state === 'failed' ? status.message : null;
  });

  // Check the loaded library's text in small slices after start-up, so that the first write of
  // a big library costs no more than the ones after it.
  let warmTimer: ReturnType<typeof setTimeout> | null = null;
  const warm = () => {
    warmTimer = prepareSavedGamesText(WARM_CHUNK) ? null : setTimeout(warm, 0);
  };
  if (games.value.length > 0) warmTimer = setTimeout(warm, 0);

  // The desktop library arrives after the first paint; the list is taken again then.
  let wasLoading = lateStatus.peek().state === 'loading';
  const stopWatching = effect(() => {
    const loading = lateStatus.value.state === 'loading';
    if (wasLoading && !loading) games.value = validSavedGames(loadSavedGames());
    wasLoading = loading;
  });

  return {
    ...settingsStore,
    games,
    libraryNotice,
    upsertGames(records) {
      const list = validSavedGames(upsertSavedGames(records));
      games.value = list;
      return list;
    },
    async upsertManyGames(records, pause, cap) {
      const list = validSavedGames(await upsertManySavedGames(records, pause, cap));
      games.value = list;
      return list;
    },
    deleteGame(id) {
      games.value = validSavedGames(deleteSavedGame(id));
    },
    clearGames() {
      games.value = clearSavedGames();
    },
    dispose() {
      stopWatching();
      if (warmTimer !== null) clearTimeout(warmTimer);
      warmTimer = null;
    },
  };
}
