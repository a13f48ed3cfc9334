import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { SAVED_GAMES_KEY, type SavedGame } from './library';
import { SETTINGS_KEY } from '../preferences/settings';
import { resetStoreForTests } from '../platform/store';
import { createLibraryController, type LibraryController } from './libraryController';

const record = (id: string, timestamp: number): SavedGame => ({
  id,
  timestamp,
  playedAt: '',
  mode: 'imported',
  whiteName: 'Blancs',
  blackName: 'Noirs',
  resultLabel: 'Importée',
  pgn: '1. d4',
});

let controller: LibraryController;
beforeEach(() => {
  localStorage.clear();
  resetStoreForTests();
  localStorage.setItem(SETTINGS_KEY, JSON.stringify({ name: 'Ana', volume: 0.2 }));
  localStorage.setItem(SAVED_GAMES_KEY, JSON.stringify([record('a', 1)]));
  controller = createLibraryController();
});
afterEach(() => controller.dispose());

describe('libraryController', () => {
  it('starts from the stored documents and stores every settings change whole', () => {
    expect(controller.settings.value.name).toBe('Ana');
    expect(controller.games.value.map((g) => g.id)).toEqual(['a']);
    controller.updateSettings({ muted: true });
    expect(controller.settings.value).toMatchObject({ name: 'Ana', volume: 0.2, muted: true });
    expect(JSON.parse(localStorage.getItem(SETTINGS_KEY)!)).toEqual(controller.settings.value);

    controller.resetSettings();
    expect(controller.settings.value).toMatchObject({ name: 'Ana', volume: 0.8, muted: false });
  });

  it('follows the server address setting', () => {
    // Web mode: the server that served the page, unless one is typed.
    expect(controller.serverBase.value).toBe(location.origin);
    controller.updateSettings({ serverUrl: 'https://club.example:4100/' });
    expect(controller.serverBase.value).toBe('https://club.example:4100/');
    controller.updateSettings({ serverUrl: null });
    expect(controller.serverBase.value).toBe(location.origin);
  });

  it('keeps the list signal equal to what was stored', () => {
    controller.upsertGames([record('b', 2)]);
    expect(controller.games.value.map((g) => g.id)).toEqual(['b', 'a']);
    controller.deleteGame('a');
    expect(controller.games.value.map((g) => g.id)).toEqual(['b']);
    controller.clearGames();
    expect(controller.games.value).toEqual([]);
    expect(localStorage.getItem(SAVED_GAMES_KEY)).toBe('[]');
  });

  it('shows only sound records and keeps the others in the stored document through writes', () => {
    controller.dispose();
    const broken = { ...record('z', 5), accuracy: { white: null, black: 80 } };
    localStorage.setItem(SAVED_GAMES_KEY, JSON.stringify([null, broken, record('a', 1), 'junk']));
    resetStoreForTests();
    controller = createLibraryController();
    expect(controller.games.value.map((g) => g.id)).toEqual(['z', 'a']);
    expect(controller.games.value[0].accuracy).toBeUndefined();

    controller.upsertGames([record('b', 2)]);
    expect(controller.games.value.map((g) => g.id)).toEqual(['z', 'b', 'a']);
    controller.deleteGame('a');
    expect(controller.games.value.map((g) => g.id)).toEqual(['z', 'b']);
    // Nothing is lost by reading: the entries this version cannot show are written back as read.
    const stored = JSON.parse(localStorage.getItem(SAVED_GAMES_KEY)!);
    expect(stored).toContainEqual(null);
    expect(stored).toContainEqual('junk');
    expect(stored).toContainEqual(broken);
  });
});
