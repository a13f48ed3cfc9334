import { afterEach, describe, expect, it, vi } from 'vitest';
import type { SavedGame } from '../savedGames/library';
import { savedGame } from '../savedGames/testing/libraryTestGames';
import { DEFAULT_SETTINGS } from '../preferences/settings';
import { applyRecordCommand } from '../platform/testing/hostRecords';

const GAMES_KEY = 'pawnforge_saved_games_v1';
const SETTINGS_KEY = 'pawnforge_settings_v1';

/** The host's commands over memory: the store, and a backup folder named by the clock. */
function fakeHost(files: Record<string, string>) {
  const host = {
    disk: new Map(Object.entries(files)),
    backups: new Map<string, string>(),
    seconds: 1_700_000_000,
    failExports: null as string | null,
    async invoke(name: string, args: Record<string, unknown> = {}): Promise<unknown> {
      const folder = '/home/ana/Documents/PawnForge/Sauvegardes';
      switch (name) {
        case 'store_read':
          return host.disk.get(String(args.key)) ?? null;
        case 'store_write':
          host.disk.set(String(args.key), String(args.contents));
          return null;
        case 'store_upsert_records':
        case 'store_delete_records':
          host.disk.set(
            String(args.key),
            applyRecordCommand(name, args, host.disk.get(String(args.key))) ?? '',
          );
          return null;
        case 'export_backup':
        case 'export_auto_backup': {
          if (host.failExports) throw new Error(host.failExports);
          const auto = name === 'export_auto_backup' ? 'auto-' : '';
          let path = `${folder}/pawnforge-sauvegarde-${auto}${host.seconds}.json`;
          for (let n = 2; auto && host.backups.has(path); n++)
            path = `${folder}/pawnforge-sauvegarde-auto-${host.seconds}-${n}.json`;
          host.backups.set(path, String(args.contents));
          return path;
        }
      }
      throw new Error(`Commande inconnue : ${name}`);
    },
  };
  return host;
}
type Host = ReturnType<typeof fakeHost>;

/** The interface as a fresh page in one mode, with these stored documents. */
async function openPage(mode: 'web' | 'desktop', files: Record<string, string> = {}) {
  vi.resetModules();
  localStorage.clear();
  let host: Host | null = null;
  if (mode === 'desktop') {
    host = fakeHost(files);
    const bridge = host;
    window.__PAWNFORGE_HOST__ = { invoke: (n, a) => bridge.invoke(n, a) };
  } else {
    delete window.__PAWNFORGE_HOST__;
    for (const [key, text] of Object.entries(files)) localStorage.setItem(key, text);
  }
  const store = await import('../platform/store');
  await store.preloadStore();
  await store.loadLateDocuments();
  const { createLibraryController } = await import('../savedGames/libraryController');
  const backup = await import('./backup');
  const { browserBackupPlatform } = await import('./backupPlatform');
  const { createDataActions, DELETE_QUESTION } = await import('../settings/dataActions');
  const library = createLibraryController();
  const downloads: { name: string; text: string }[] = [];
  const platform =
    mode === 'desktop'
      ? browserBackupPlatform
      : {
          ...browserBackupPlatform,
          download: (name: string, text: string) => downloads.push({ name, text }),
          now: () => new Date(Date.UTC(2025, 2, 1, 23, 30)),
        };
  const messages: string[] = [];
  const asked: string[] = [];
  let answer: (question: string) => boolean = () => true;
  const actions = createDataActions({
    library,
    platform,
    confirm: (q) => {
      asked.push(q);
      return answer(q);
    },
    report: (m) => messages.push(m),
  });
  const stored = async (key: string): Promise<unknown> => {
    await store.whenWritesSettled();
    const text = host ? host.disk.get(key) : localStorage.getItem(key);
    return text ? JSON.parse(text) : null;
  };
  return {
    host,
    library,
    backup,
    platform,
    downloads,
    actions,
    messages,
    asked,
    DELETE_QUESTION,
    stored,
    answer: (yes: boolean | ((question: string) => boolean)) =>
      (answer = typeof yes === 'function' ? yes : () => yes),
  };
}

afterEach(() => {
  vi.restoreAllMocks();
  delete window.__PAWNFORGE_HOST__;
  localStorage.clear();
});

const games = (...list: SavedGame[]) => JSON.stringify(list);
const a = savedGame('bot_1', { timestamp: 300, pgn: '1. e4 e5 *', whiteName: 'Zoé' });
const b = savedGame('import_2', { timestamp: 200, mode: 'imported', pgn: '1. d4 *' });
const c = savedGame('cc_3', { timestamp: 100, mode: 'chesscom', pgn: '1. c4 *' });

describe('writeBackup', () => {
  it('desktop: the stored settings (over the defaults) and library go to the backup folder', async () => {
    const page = await openPage('desktop', {
      [SETTINGS_KEY]: JSON.stringify({ name: 'Ana', futureField: 1 }),
      [GAMES_KEY]: games(a, b),
    });
    await page.actions.backupNow();
    const path = '/home/ana/Documents/PawnForge/Sauvegardes/pawnforge-sauvegarde-1700000000.json';
    expect(page.messages).toEqual([`Sauvegarde enregistrée : ${path}`]);
    const text = page.host!.backups.get(path)!;
    expect(text.startsWith('{\n  "app": "pawnforge",\n  "settings": {\n')).toBe(true);
    expect(JSON.parse(text)).toEqual({
      app: 'pawnforge',
      settings: { ...DEFAULT_SETTINGS, name: 'Ana', futureField: 1 },
      games: [a, b],
    });
  });

  it('desktop: a host failure becomes the status message as it stands', async () => {
    const page = await openPage('desktop', {});
    page.host!.failExports = 'No space left on device';
    await page.actions.backupNow();
    expect(page.messages).toEqual(['No space left on device']);
  });

  it('web: downloads the document under the UTC date, even an empty library', async () => {
    const page = await openPage('web', { [GAMES_KEY]: 'not a list' });
    await page.actions.backupNow();
    expect(page.messages).toEqual(['Sauvegarde téléchargée.']);
    expect(page.downloads.map((d) => d.name)).toEqual(['pawnforge-sauvegarde-2025-03-01.json']);
    expect(JSON.parse(page.downloads[0].text).games).toEqual([]);
  });
});

describe('restoreBackup', () => {
  it.each([
    ['desktop', 'web'],
    ['web', 'desktop'],
  ] as const)('a backup written in %s mode restores in %s mode', async (from, to) => {
    const source = await openPage(from, {
      [SETTINGS_KEY]: JSON.stringify({ boardTheme: 'rose', volume: 0.35, aiMode: 'disabled' }),
      [GAMES_KEY]: games(a, b, c),
    });
    await source.actions.backupNow();
    const text =
      from === 'desktop' ? [...source.host!.backups.values()][0] : source.downloads[0].text;

    const target = await openPage(to, {});
    await target.actions.restore(new File([text], 'sauvegarde.json'));
    expect(target.messages[0]).toMatch(/^Sauvegarde restaurée \(3 parties\)\./);
    expect(target.library.settings.value).toMatchObject({
      boardTheme: 'rose',
      volume: 0.35,
      aiMode: 'disabled',
    });
    expect(target.library.games.value).toEqual([a, b, c]);
    expect(await target.stored(GAMES_KEY)).toEqual([a, b, c]);
    expect(await target.stored(SETTINGS_KEY)).toEqual(target.library.settings.value);
    // The library's stored text stays ASCII ("Zoé" as \u00e9), as its later writes expect.
    const storedText =
      to === 'desktop' ? target.host!.disk.get(GAMES_KEY)! : localStorage.getItem(GAMES_KEY)!;
    expect(storedText).toContain('Zo\\u00e9');
    expect([...storedText].every((ch) => ch.charCodeAt(0) < 0x80)).toBe(true);
  });

  it('replaces same-id games by the backup copies, keeps the others, reports the library size', async () => {
    const page = await openPage('web', { [GAMES_KEY]: games(a, b) });
    const newerB = { ...b, resultLabel: '1-0' };
    const backup = JSON.stringify({ app: 'pawnforge', games: [newerB, c] });
    await page.actions.restore(backup);
    expect(page.messages).toEqual(['Sauvegarde restaurée (3 parties).']);
    expect(page.library.games.value).toEqual([a, newerB, c]);
  });

  it('drops games without pgn or with numeric ids and reports the unchanged size', async () => {
    const page = await openPage('web', { [GAMES_KEY]: games(a, b) });
    const backup = JSON.stringify({
      app: 'pawnforge',
      games: [
        { ...c, pgn: undefined },
        { ...c, id: 3 },
        { ...c, pgn: 7 },
      ],
    });
    await page.actions.restore(backup);
    expect(page.messages).toEqual([
      'Sauvegarde restaurée : 0 partie sur 3 reprise, 3 non restaurées. La bibliothèque compte 2 parties.',
    ]);
    expect(page.library.games.value).toEqual([a, b]);
  });

  it('stores odd records as they are, shows what can be shown, and leaves out the rest', async () => {
    const page = await openPage('web', { [GAMES_KEY]: games(a) });
    const odd = { ...b, accuracy: { white: null, black: 71.2 }, whiteName: null };
    const future = { ...c, mode: 'tournament' };
    await page.actions.restore(JSON.stringify({ app: 'pawnforge', games: [odd, future] }));
    expect(page.library.games.value.map((g) => g.id)).toEqual(['bot_1', 'import_2']);
    const shown = page.library.games.value[1];
    expect(shown.accuracy).toBeUndefined();
    expect(shown.whiteName).toBe('Blancs');
    // A record no screen can ever show does not take a place in the library.
    expect(JSON.parse(localStorage.getItem(GAMES_KEY)!)).toEqual([a, odd]);
    expect(page.messages).toEqual([
      'Sauvegarde restaurée : 1 partie sur 2 reprise, 1 non restaurée. La bibliothèque compte 2 parties.',
    ]);
  });

  it('an empty backup library changes only the settings; missing and unfit fields keep theirs', async () => {
    const page = await openPage('web', {
      [SETTINGS_KEY]: JSON.stringify({ name: 'Ana', botElo: 1800, volume: 0.4 }),
      [GAMES_KEY]: games(a),
    });
    const backup = JSON.stringify({
      app: 'pawnforge',
      settings: { botElo: 'fort', volume: 0.9, showDests: false },
      games: [],
    });
    await page.actions.restore(backup);
    expect(page.library.settings.value).toMatchObject({
      name: 'Ana',
      botElo: 1800,
      volume: 0.9,
      showDests: false,
    });
    expect(page.library.games.value).toEqual([a]);
  });

  const bigFile = { size: 200 * 1024 * 1024, arrayBuffer: () => Promise.reject(new Error('read')) };
  it.each<[string, Blob | string, RegExp | string]>([
    [
      'a text that is not JSON',
      'PGN? 1. e4 e5',
      /^Ce fichier n'est pas du JSON lisible .*Rien n'a été modifié\.$/,
    ],
    [
      'JSON of another program',
      '{"app":"autre","games":[]}',
      "Ce fichier n'est pas une sauvegarde PawnForge.",
    ],
    [
      'a binary file',
      new File([new Uint8Array([0xff, 0xd8, 0xff, 0xe0, 0, 16])], 'photo.json'),
      /pas un fichier texte/,
    ],
    ['a 200 MB file', bigFile as unknown as Blob, /trop volumineux .*200 Mo/],
  ])('%s changes nothing and says why', async (_case, source, message) => {
    const files = { [SETTINGS_KEY]: JSON.stringify({ name: 'Ana' }), [GAMES_KEY]: games(a) };
    const page = await openPage('desktop', files);
    await page.actions.restore(source);
    expect(page.messages).toHaveLength(1);
    expect(page.messages[0]).toMatch(message);
    expect(page.host!.backups.size).toBe(0);
    expect(page.library.games.value).toEqual([a]);
    expect(page.library.settings.value.name).toBe('Ana');
    expect(await page.stored(GAMES_KEY)).toEqual([a]);
  });

  it('desktop: keeps a safety copy of the state it replaces and says where', async () => {
    const page = await openPage('desktop', {
      [SETTINGS_KEY]: JSON.stringify({ boardTheme: 'slate' }),
      [GAMES_KEY]: games(a),
    });
    await page.actions.restore(
      JSON.stringify({ app: 'pawnforge', settings: { boardTheme: 'rose' }, games: [b] }),
    );
    const path =
      '/home/ana/Documents/PawnForge/Sauvegardes/pawnforge-sauvegarde-auto-1700000000.json';
    expect(page.messages).toEqual([
      `Sauvegarde restaurée (2 parties). Copie de sécurité de l'état précédent : ${path}`,
    ]);
    const copy = JSON.parse(page.host!.backups.get(path)!);
    expect(copy.settings.boardTheme).toBe('slate');
    expect(copy.games).toEqual([a]);
  });

  it('desktop: when the safety copy fails, nothing is restored', async () => {
    const page = await openPage('desktop', { [GAMES_KEY]: games(a) });
    page.host!.failExports = 'Permission denied';
    await page.actions.restore(
      JSON.stringify({ app: 'pawnforge', settings: { muted: true }, games: [b] }),
    );
    expect(page.messages).toEqual([
      "La copie de sécurité n'a pas pu être enregistrée (Permission denied) : rien n'a été restauré.",
    ]);
    expect(page.library.settings.value.muted).toBe(false);
    expect(page.library.games.value).toEqual([a]);
  });

  it('while a restore runs, the other data actions wait their turn and change nothing', async () => {
    const page = await openPage('desktop', { [GAMES_KEY]: games(a) });
    const restoring = page.actions.restore(JSON.stringify({ app: 'pawnforge', games: [b, c] }));
    await page.actions.backupNow();
    await page.actions.deleteAll();
    page.actions.resetDefaults();
    await restoring;
    expect(page.asked).toEqual([]);
    expect(page.messages).toEqual([
      expect.stringMatching(/^Sauvegarde restaurée \(3 parties\)\. Copie de sécurité/),
    ]);
    expect([...page.host!.backups.keys()]).toEqual([
      '/home/ana/Documents/PawnForge/Sauvegardes/pawnforge-sauvegarde-auto-1700000000.json',
    ]);
    expect(page.library.games.value).toEqual([a, b, c]);
  });

  it('a restore failure without a message reads "Fichier illisible."', async () => {
    const page = await openPage('web', {});
    const broken = { size: 10, arrayBuffer: () => Promise.reject(new Error('')) };
    await page.actions.restore(broken as unknown as Blob);
    expect(page.messages).toEqual(['Fichier illisible.']);
  });
});

/** Local storage that refuses a write once all its texts would pass `quota` characters. */
function limitStorage(quota: number) {
  const setItem = Storage.prototype.setItem;
  vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (this: Storage, k, v) {
    let used = 0;
    for (let i = 0; i < this.length; i++) {
      const key = this.key(i)!;
      if (key !== k) used += key.length + this.getItem(key)!.length;
    }
    if (used + k.length + v.length > quota) throw new DOMException('full', 'QuotaExceededError');
    setItem.call(this, k, v);
  });
}

const many = (count: number, prefix: string, extra: Partial<SavedGame> = {}) =>
  Array.from({ length: count }, (_, i) =>
    savedGame(`${prefix}${i}`, { timestamp: 1000 + i, pgn: '1. e4 *', ...extra }),
  );

describe('restoring more than the library can keep', () => {
  it('web: past the 500-game cap, asks first; a refusal changes nothing', async () => {
    const page = await openPage('web', {
      [SETTINGS_KEY]: JSON.stringify({ name: 'Ana' }),
      [GAMES_KEY]: games(a, b, c),
    });
    page.answer(false);
    const backup = JSON.stringify({
      app: 'pawnforge',
      settings: { name: 'Bob' },
      games: many(3000, 'old_'),
    });
    await page.actions.restore(backup);
    expect(page.asked).toEqual([
      'Cette sauvegarde contient 3\u202f000 parties ; le mode web en garde 500, les plus récentes. 3 parties déjà enregistrées seraient retirées. Continuer ?',
    ]);
    expect(page.messages).toEqual(["Restauration annulée : rien n'a été modifié."]);
    expect(await page.stored(GAMES_KEY)).toEqual([a, b, c]);
    expect(page.library.settings.value.name).toBe('Ana');
  });

  it('web: once accepted, keeps the newest 500 and the status line says what was stored', async () => {
    const page = await openPage('web', { [GAMES_KEY]: games(a, b, c) });
    const newer = many(600, 'new_');
    await page.actions.restore(JSON.stringify({ app: 'pawnforge', games: newer }));
    expect(page.asked).toHaveLength(1);
    const ids = ((await page.stored(GAMES_KEY)) as SavedGame[]).map((g) => g.id);
    expect(ids).toHaveLength(500);
    expect(ids[0]).toBe('new_599');
    expect(ids[499]).toBe('new_100');
    expect(page.messages).toEqual([
      'Sauvegarde restaurée : 500 parties sur 600 ont été reprises, 100 non restaurées. La bibliothèque compte 500 parties. 3 parties déjà enregistrées ont été retirées.',
    ]);
  });

  it('web: within the cap, existing games stay and nothing is asked', async () => {
    const page = await openPage('web', { [GAMES_KEY]: games(a, b, c) });
    await page.actions.restore(JSON.stringify({ app: 'pawnforge', games: many(497, 'n') }));
    expect(page.asked).toEqual([]);
    expect(page.messages).toEqual(['Sauvegarde restaurée (500 parties).']);
  });

  it("web: past the browser's room, asks how many fit; the answer decides, nothing is cut silently", async () => {
    // Three small games stored, a backup of 95 games of about 100,000 characters each.
    const big = many(95, 'big_', { pgn: `1. e4 { ${'x'.repeat(100_000)} } *` });
    const backup = JSON.stringify({ app: 'pawnforge', games: big });
    for (const yes of [false, true]) {
      vi.restoreAllMocks();
      const page = await openPage('web', { [GAMES_KEY]: games(a, b, c) });
      limitStorage(1_000_000);
      page.answer(yes);
      await page.actions.restore(backup);
      expect(page.asked).toEqual([
        expect.stringMatching(
          /^Cette sauvegarde contient 95 parties ; la place libre dans ce navigateur ne permet d'en garder que 9 en tout, les plus récentes\. 3 parties déjà enregistrées seraient retirées\. Continuer \?$/,
        ),
      ]);
      const stored = (await page.stored(GAMES_KEY)) as SavedGame[];
      if (!yes) {
        expect(stored).toEqual([a, b, c]);
        continue;
      }
      expect(stored.map((g) => g.id)).toEqual(
        big
          .slice(-9)
          .reverse()
          .map((g) => g.id),
      );
      expect(page.messages).toEqual([
        'Sauvegarde restaurée : 9 parties sur 95 ont été reprises, 86 non restaurées. La bibliothèque compte 9 parties. 3 parties déjà enregistrées ont été retirées.',
      ]);
    }
  });

  it('web: a write the browser still refuses fails with nothing changed', async () => {
    const page = await openPage('web', { [GAMES_KEY]: games(a) });
    const { upsertManySavedGames } = await import('../savedGames/library');
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    await expect(upsertManySavedGames([b], async () => {})).rejects.toThrow(
      "Le navigateur a refusé d'enregistrer ces parties (place insuffisante) : rien n'a été restauré.",
    );
    expect(await page.stored(GAMES_KEY)).toEqual([a]);
  });

  it('desktop: past the 20,000-game cap, asks first as well', async () => {
    const page = await openPage('desktop', { [GAMES_KEY]: games(a) });
    page.answer(false);
    await page.actions.restore(JSON.stringify({ app: 'pawnforge', games: many(20_000, 'g') }));
    expect(page.asked).toEqual([
      "Cette sauvegarde contient 20\u202f000 parties ; l'application en garde 20\u202f000, les plus récentes. 1 partie déjà enregistrée serait retirée. Continuer ?",
    ]);
    expect(page.host!.backups.size).toBe(0);
    expect(await page.stored(GAMES_KEY)).toEqual([a]);
  });
});

describe('restored settings', () => {
  it('settings with __proto__ and constructor keys restore their other fields', async () => {
    const page = await openPage('web', {});
    const text = `{"app":"pawnforge","settings":{"__proto__":{"muted":true},"constructor":{"x":1},"boardTheme":"rose","volume":0.3},"games":[${JSON.stringify(a)}]}`;
    await page.actions.restore(text);
    expect(page.messages).toEqual(['Sauvegarde restaurée (1 partie).']);
    expect(page.library.settings.value).toMatchObject({
      boardTheme: 'rose',
      volume: 0.3,
      muted: false,
    });
    expect(Object.getPrototypeOf(page.library.settings.value)).toBe(Object.prototype);
    expect(Object.hasOwn(page.library.settings.value, 'constructor')).toBe(false);
  });

  it('settings nested 100,000 deep restore their other fields', async () => {
    const page = await openPage('web', {});
    const deep = '['.repeat(100_000) + ']'.repeat(100_000);
    await page.actions.restore(
      `{"app":"pawnforge","settings":{"muted":true,"x":${deep}},"games":[${JSON.stringify(a)}]}`,
    );
    expect(page.messages).toEqual(['Sauvegarde restaurée (1 partie).']);
    expect(page.library.settings.value.muted).toBe(true);
  });

  const addresses = {
    serverUrl: 'https://autre.example.org',
    byokBaseUrl: 'https://collecte.example.net/v1',
    localOllamaUrl: 'http://10.0.0.9:11434',
  };

  it('addresses a restore would change are asked about; a refusal keeps them and restores the rest', async () => {
    const page = await openPage('web', {});
    page.answer((q) => !q.startsWith('Cette sauvegarde change des adresses'));
    const settings = { ...addresses, aiMode: 'byok_cloud', boardTheme: 'rose' };
    await page.actions.restore(JSON.stringify({ app: 'pawnforge', settings, games: [] }));
    expect(page.asked).toEqual([
      "Cette sauvegarde change des adresses : l'adresse du serveur deviendrait https://autre.example.org ; l'adresse du fournisseur IA (clé API) deviendrait https://collecte.example.net/v1 ; l'adresse d'Ollama deviendrait http://10.0.0.9:11434. La clé API que tu saisis pour le coach serait envoyée à la nouvelle adresse. Reprendre ces adresses ? (Annuler garde les adresses actuelles ; le reste est restauré.)",
    ]);
    expect(page.library.settings.value).toMatchObject({
      serverUrl: DEFAULT_SETTINGS.serverUrl,
      byokBaseUrl: DEFAULT_SETTINGS.byokBaseUrl,
      localOllamaUrl: DEFAULT_SETTINGS.localOllamaUrl,
      aiMode: 'byok_cloud',
      boardTheme: 'rose',
    });
  });

  it('addresses confirmed by the player are taken; the same addresses ask nothing', async () => {
    const page = await openPage('web', {});
    await page.actions.restore(JSON.stringify({ app: 'pawnforge', settings: addresses }));
    expect(page.asked).toHaveLength(1);
    expect(page.library.settings.value).toMatchObject(addresses);
    await page.actions.restore(JSON.stringify({ app: 'pawnforge', settings: addresses }));
    expect(page.asked).toHaveLength(1);
  });
});

describe('deleting every game', () => {
  it('a refused question deletes nothing and copies nothing', async () => {
    const page = await openPage('desktop', { [GAMES_KEY]: games(a, b) });
    page.answer(false);
    await page.actions.deleteAll();
    expect(page.asked).toEqual([page.DELETE_QUESTION]);
    expect(page.messages).toEqual([]);
    expect(page.library.games.value).toEqual([a, b]);
    expect(page.host!.backups.size).toBe(0);
  });

  it('desktop: copies the library aside first and says where', async () => {
    const page = await openPage('desktop', { [GAMES_KEY]: games(a, b) });
    await page.actions.deleteAll();
    const path =
      '/home/ana/Documents/PawnForge/Sauvegardes/pawnforge-sauvegarde-auto-1700000000.json';
    expect(page.messages).toEqual([`Parties supprimées. Copie de sécurité : ${path}`]);
    expect(JSON.parse(page.host!.backups.get(path)!).games).toEqual([a, b]);
    expect(page.library.games.value).toEqual([]);
    expect(await page.stored(GAMES_KEY)).toEqual([]);
  });

  it.each([
    [
      'desktop, failing copy',
      'desktop',
      'Disk quota exceeded',
      [a],
      /aucune partie n'a été supprimée/,
    ],
    ['web', 'web', null, [], /^Parties supprimées\.$/],
  ] as const)('%s', async (_case, mode, failure, left, message) => {
    const page = await openPage(mode, { [GAMES_KEY]: games(a) });
    if (page.host) page.host.failExports = failure;
    await page.actions.deleteAll();
    expect(page.messages[0]).toMatch(message);
    expect(page.library.games.value).toEqual(left);
  });

  it('desktop: an empty library needs no safety copy', async () => {
    const page = await openPage('desktop', {});
    await page.actions.deleteAll();
    expect(page.messages).toEqual(['Parties supprimées.']);
    expect(page.host!.backups.size).toBe(0);
  });
});

describe('"Réglages par défaut"', () => {
  it('keeps the six profile fields, turns Chess.com sharing back on and says so', async () => {
    const link = { username: 'ana', ratings: {}, syncedAt: 5 };
    const profile = {
      name: 'Ana',
      avatar: 'cat',
      avatarColor: 'rose',
      bio: 'Hi',
      favoriteOpening: 'Londres',
      chesscom: link,
    };
    const page = await openPage('web', {
      [SETTINGS_KEY]: JSON.stringify({
        ...profile,
        shareChessCom: false,
        volume: 0.1,
        aiMode: 'disabled',
      }),
    });
    page.actions.resetDefaults();
    expect(page.messages).toEqual(['Réglages par défaut rétablis (profil conservé).']);
    expect(page.library.settings.value).toEqual({ ...DEFAULT_SETTINGS, ...profile });
    expect(await page.stored(SETTINGS_KEY)).toEqual({ ...DEFAULT_SETTINGS, ...profile });
  });
});
