import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AppController } from '../app/appController';
import { buildPublicProfile } from './stats';
import { loadSavedGames, SAVED_GAMES_KEY, type SavedGame } from './library';
import { resetStoreForTests } from '../platform/store';
import type { ChessComProfile } from '../server/endpoints';
import { chessComGame, chessComProfile } from '../server/testing/chessComFixtures';
import { DEFAULT_SETTINGS, SETTINGS_KEY, type Settings } from '../preferences/settings';
import { AUTO_SYNC_AFTER_MS, chessComRecord } from './chessComSync';
import { ProfileController } from '../profile/profileController';

const NOW = 1_800_000_000_000;

interface Call {
  base: string;
  name: string;
  limit: number;
}

/** The app with stored settings and a scripted profile call; `reply` answers every call. */
function setup(stored: Partial<Settings> = {}, reply: () => Promise<ChessComProfile>) {
  localStorage.setItem(
    SETTINGS_KEY,
    JSON.stringify({ ...stored, serverUrl: 'http://127.0.0.1:9/' }),
  );
  const calls: Call[] = [];
  let now = NOW;
  const app = new AppController({
    address: { search: '', dropQuery() {} },
    requestAnalysis: () => new Promise(() => {}),
    requestReview: () => new Promise(() => {}),
    healthCheck: async () => false,
    playSound: () => {},
    applySoundSettings: () => {},
    now: () => now,
    fetchChessComProfile: (base, name, limit = 20) => {
      calls.push({ base, name, limit });
      return reply();
    },
  });
  const profile = new ProfileController(app.syncChessCom);
  return {
    app,
    profile,
    calls,
    later: (ms: number) => (now += ms),
  };
}

beforeEach(() => {
  localStorage.clear();
  resetStoreForTests();
});
afterEach(() => vi.restoreAllMocks());

describe('chessComRecord', () => {
  it('turns a Chess.com game into a library record', () => {
    const game = chessComGame(3, { endTime: 1_790_000_000, playerColor: 'black' });
    expect(chessComRecord(game)).toEqual({
      id: 'cc_1003',
      timestamp: 1_790_000_000_000,
      playedAt: new Date(1_790_000_000_000).toLocaleString('fr-FR'),
      mode: 'chesscom',
      whiteName: 'ana_fr (1403)',
      blackName: 'adversaire3 (1350)',
      resultLabel: 'blitz',
      playerResult: 'win',
      playerColor: 'black',
      pgn: game.pgn,
    });
  });

  it.each([
    [true, 'win'],
    [false, 'loss'],
    [null, 'draw'],
  ] as const)('playerWon %s is a %s', (playerWon, result) => {
    expect(chessComRecord(chessComGame(1, { playerWon })).playerResult).toBe(result);
  });
});

describe('linking and synchronising', () => {
  it('adds 12 new games, then finds everything up to date but refreshes ratings and time', async () => {
    let ratings = { blitz: 1437 };
    const { app, profile, calls, later } = setup({}, async () => chessComProfile(12, { ratings }));
    await profile.linkOrSync('  Ana_FR ');
    expect(profile.message.value).toBe('12 nouvelle(s) partie(s) enregistrée(s).');
    expect(calls).toEqual([{ base: 'http://127.0.0.1:9/', name: 'Ana_FR', limit: 50 }]);
    expect(app.library.games.value.map((g) => g.id)).toHaveLength(12);
    expect(loadSavedGames().every((g) => g.mode === 'chesscom')).toBe(true);
    const link = app.settings.value.chesscom!;
    expect(link).toMatchObject({ username: 'Ana_FR', title: 'WCM', syncedAt: NOW });
    expect(link).not.toHaveProperty('recentGames');

    later(5000);
    ratings = { blitz: 1450 };
    await profile.linkOrSync('Ana_FR');
    expect(profile.message.value).toBe('Tout est déjà à jour.');
    expect(loadSavedGames()).toHaveLength(12);
    expect(app.settings.value.chesscom).toMatchObject({
      ratings: { blitz: 1450 },
      syncedAt: NOW + 5000,
    });
    expect(profile.busy.value).toBe(false);
  });

  it('skips server games that cannot make a record and mends odd fields', async () => {
    const good = chessComGame(1);
    const odd = { ...chessComGame(2), endTime: 'hier' };
    const games = [null, 'x', { ...chessComGame(3), pgn: null }, { ...chessComGame(4), id: null }];
    const { app, profile } = setup({}, async () =>
      chessComProfile(0, { recentGames: [good, odd, ...games] as ChessComProfile['recentGames'] }),
    );
    await profile.linkOrSync('Ana_FR');
    expect(profile.message.value).toBe('2 nouvelle(s) partie(s) enregistrée(s).');
    const stored = loadSavedGames();
    expect(stored.map((g) => g.id).sort()).toEqual([`cc_${good.id}`, `cc_${odd.id}`].sort());
    expect(stored.find((g) => g.id === `cc_${odd.id}`)).toMatchObject({
      timestamp: 0,
      playedAt: '',
    });
    expect(app.library.games.value).toHaveLength(2);
  });

  it('never changes a game already stored: its review accuracy stays', async () => {
    const reviewed: SavedGame = {
      ...chessComRecord(chessComGame(2)),
      accuracy: { white: 91.2, black: 64 },
      openingName: 'Partie espagnole',
    };
    localStorage.setItem(SAVED_GAMES_KEY, JSON.stringify([reviewed]));
    const { profile } = setup({}, async () => chessComProfile(3));
    await profile.linkOrSync('Ana_FR');
    expect(profile.message.value).toBe('2 nouvelle(s) partie(s) enregistrée(s).');
    expect(loadSavedGames().find((g) => g.id === 'cc_1002')).toEqual(reviewed);
  });

  it('reads the ids from the store, not from the list on screen', async () => {
    const { app, profile } = setup({}, async () => chessComProfile(2));
    // Another window (or the restore) stored a game since this list was drawn.
    localStorage.setItem(SAVED_GAMES_KEY, JSON.stringify([chessComRecord(chessComGame(1))]));
    expect(app.library.games.value).toHaveLength(0);
    await profile.linkOrSync('Ana_FR');
    expect(profile.message.value).toBe('1 nouvelle(s) partie(s) enregistrée(s).');
    expect(loadSavedGames().map((g) => g.id)).toEqual(['cc_1002', 'cc_1001']);
  });

  it.each(['', '   '])('does nothing with the blank name %j', async (name) => {
    const { profile, calls } = setup({}, async () => chessComProfile(1));
    await profile.linkOrSync(name);
    expect(calls).toEqual([]);
    expect([profile.message.value, profile.busy.value]).toEqual([null, false]);
  });

  it('unlinks without touching the games, and links again without duplicates', async () => {
    const { app, profile } = setup({}, async () => chessComProfile(4));
    await profile.linkOrSync('Ana_FR');
    app.library.updateSettings({ chesscom: null });
    expect(loadSavedGames()).toHaveLength(4);
    await profile.linkOrSync('Ana_FR');
    expect(profile.message.value).toBe('Tout est déjà à jour.');
    expect(loadSavedGames().map((g) => g.id)).toEqual(['cc_1004', 'cc_1003', 'cc_1002', 'cc_1001']);
    expect(app.settings.value.chesscom?.username).toBe('Ana_FR');
  });

  it.each([
    [
      'the server’s error text',
      new Error('Profil Chess.com "zz" introuvable.'),
      'Profil Chess.com "zz" introuvable.',
    ],
    ['no text', new Error(''), 'Synchronisation impossible.'],
    [
      'a network failure',
      new TypeError('Failed to fetch'),
      'Serveur PawnForge injoignable. Vérifie son adresse dans les paramètres.',
    ],
  ])('on a failure with %s, shows it and changes nothing', async (_, failure, message) => {
    const link = { username: 'old', ratings: {}, syncedAt: 5 };
    const { app, profile } = setup({ chesscom: link }, () => Promise.reject(failure));
    await profile.linkOrSync('zz');
    expect(profile.message.value).toBe(message);
    expect(profile.busy.value).toBe(false);
    expect(app.settings.value.chesscom).toEqual(link);
    expect(loadSavedGames()).toEqual([]);
  });
});

describe('synchronisation at start', () => {
  it.each([
    ['9 minutes', 9 * 60_000, 0],
    ['exactly 10 minutes', AUTO_SYNC_AFTER_MS, 0],
    ['11 minutes', 11 * 60_000, 1],
  ])('after %s asks the server %i time(s)', async (_, age, requests) => {
    const link = { username: 'Ana_FR', ratings: {}, syncedAt: NOW - age };
    const { app, calls } = setup({ chesscom: link }, async () => chessComProfile(3));
    app.start();
    await vi.waitFor(() => expect(calls).toHaveLength(requests));
    if (requests > 0) {
      expect(calls[0]).toMatchObject({ name: 'Ana_FR', limit: 50 });
      await vi.waitFor(() => expect(loadSavedGames()).toHaveLength(3));
    }
    app.dispose();
  });

  it('makes no request without a linked account', () => {
    const { app, calls } = setup({}, async () => chessComProfile(3));
    app.start();
    expect(calls).toEqual([]);
    app.dispose();
  });

  it('keeps the old link when the start-up sync fails, so the next start tries again', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const link = { username: 'Ana_FR', ratings: {}, syncedAt: NOW - AUTO_SYNC_AFTER_MS - 1 };
    const { app, calls } = setup({ chesscom: link }, () => Promise.reject(new Error('504')));
    app.start();
    await vi.waitFor(() => expect(console.warn).toHaveBeenCalled());
    expect(calls).toHaveLength(1);
    expect(app.settings.value.chesscom).toEqual(link);
    app.dispose();
  });
});

describe('the profile opponents see', () => {
  const link = { username: 'Ana_FR', ratings: { blitz: 1437 }, syncedAt: NOW };
  it.each([
    [true, { username: 'Ana_FR', blitz: 1437 }],
    [false, undefined],
  ])('with shareChessCom %s carries chesscom %j', (shareChessCom, expected) => {
    const settings = { ...DEFAULT_SETTINGS, chesscom: link, shareChessCom };
    expect(buildPublicProfile(settings, []).chesscom).toEqual(expected);
  });
});
