import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  clearSavedGames,
  deleteSavedGame,
  loadSavedGames,
  SAVED_GAMES_KEY,
  serializeSavedGames,
  upsertSavedGames,
  type SavedGame,
} from './library';
import { resetStoreForTests } from '../platform/store';

function game(id: string, timestamp: number, extra: Partial<SavedGame> = {}): SavedGame {
  return {
    id,
    timestamp,
    playedAt: '01/01/2025 10:00:00',
    mode: 'bot',
    whiteName: 'Joueur',
    blackName: 'Bot Équilibré (1400)',
    resultLabel: 'En cours',
    pgn: '1. e4 e5',
    ...extra,
  };
}

const ids = (list: readonly SavedGame[]) => list.map((g) => g.id);
const stored = () => JSON.parse(localStorage.getItem(SAVED_GAMES_KEY) ?? 'null');

beforeEach(() => {
  localStorage.clear();
  resetStoreForTests();
});
afterEach(() => vi.restoreAllMocks());

describe('loadSavedGames', () => {
  it.each([[null], ['{}'], ['"x"'], ['not json']])('reads %j as an empty list', (text) => {
    if (text !== null) localStorage.setItem(SAVED_GAMES_KEY, text);
    expect(loadSavedGames()).toEqual([]);
  });
});

describe('upsertSavedGames', () => {
  it('adds, replaces in place and re-sorts newest first, reading the stored list afresh', () => {
    upsertSavedGames([game('a', 100), game('b', 300), game('c', 200)]);
    expect(ids(loadSavedGames())).toEqual(['b', 'c', 'a']);

    // A resumed bot game keeps its start timestamp, hence its place.
    const list = upsertSavedGames([game('c', 200, { resultLabel: 'Victoire', inProgress: false })]);
    expect(ids(list)).toEqual(['b', 'c', 'a']);
    expect(list[1].resultLabel).toBe('Victoire');
    expect(stored()).toEqual(list);

    // Same timestamp: the new record goes ahead; missing timestamps count as 0.
    const after = upsertSavedGames([
      game('d', 300),
      { ...game('e', 0), timestamp: undefined as unknown as number },
    ]);
    expect(ids(after)).toEqual(['d', 'b', 'c', 'a', 'e']);
  });

  it('keeps the newest 500 records in web mode', () => {
    const many = Array.from({ length: 520 }, (_, i) => game(`g${i}`, i));
    const list = upsertSavedGames(many);
    expect(list).toHaveLength(500);
    expect(list[0].id).toBe('g519');
    expect(list[499].id).toBe('g20');
    expect(stored()).toHaveLength(500);
  });

  it('shrinks by a fifth while the storage refuses the list: 500, 400, 320', () => {
    const many = Array.from({ length: 500 }, (_, i) => game(`g${String(i).padStart(3, '0')}`, i));
    const oneRecord = serializeSavedGames([many[0]]).length - 1;
    const tried: number[] = [];
    const setItem = Storage.prototype.setItem;
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (this: Storage, k, v) {
      if (k === SAVED_GAMES_KEY) {
        tried.push(JSON.parse(v).length);
        if (v.length > 330 * oneRecord) throw new DOMException('full', 'QuotaExceededError');
      }
      setItem.call(this, k, v);
    });
    const list = upsertSavedGames(many);
    expect(tried).toEqual([500, 400, 320]);
    expect(list).toHaveLength(320);
    expect(list[0].id).toBe('g499');
    expect(stored()).toHaveLength(320);
  });

  it('stops at one record when nothing fits', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    const list = upsertSavedGames(Array.from({ length: 10 }, (_, i) => game(`g${i}`, i)));
    expect(ids(list)).toEqual(['g9']);
  });
});

describe('delete and clear', () => {
  it('removes one id, then everything, writing an empty array', () => {
    upsertSavedGames([game('a', 1), game('b', 2)]);
    expect(ids(deleteSavedGame('a'))).toEqual(['b']);
    expect(ids(stored())).toEqual(['b']);
    expect(clearSavedGames()).toEqual([]);
    expect(localStorage.getItem(SAVED_GAMES_KEY)).toBe('[]');
  });
});

describe('serializeSavedGames', () => {
  it('writes ASCII text that reads back as the same list', () => {
    const record = game('a', 1, {
      accuracy: { white: 91.5, black: 80 },
      openingName: 'Défense "x" d’Alekhine — 🐴 \\u2019',
    });
    const lists: unknown[][] = [[], [record], [record, null, 3, 'x', { k: undefined }, record]];
    for (const list of lists) {
      const text = serializeSavedGames(list);
      expect(JSON.parse(text)).toEqual(JSON.parse(JSON.stringify(list)));
      expect([...text].every((c) => c.charCodeAt(0) < 0x80)).toBe(true);
    }
    const plain = [game('b', 2, { blackName: 'Bot (1400)' })];
    expect(serializeSavedGames(plain)).toBe(JSON.stringify(plain));
  });
});

describe('desktop mode', () => {
  afterEach(() => {
    delete window.__PAWNFORGE_HOST__;
  });

  it('keeps 20000 records and sends the host only the changed records, with the cap', async () => {
    const calls: [string, Record<string, unknown> | undefined][] = [];
    window.__PAWNFORGE_HOST__ = {
      invoke: async (name, args) => {
        calls.push([name, args]);
        return null;
      },
    };
    vi.resetModules();
    const lib = await import('./library');
    const store = await import('../platform/store');
    const many = Array.from({ length: 20005 }, (_, i) => game(`g${i}`, i));
    const list = lib.upsertSavedGames(many);
    expect(list).toHaveLength(20000);
    expect(list[0].id).toBe('g20004');
    const named = game('n', 30000, { openingName: 'Défense d’Alekhine' });
    const next = lib.upsertSavedGames([named]);
    expect(next[0]).toBe(named);
    expect(next).toHaveLength(20000);
    expect(
      lib
        .deleteSavedGame('g20004')
        .map((g) => g.id)
        .slice(0, 2),
    ).toEqual(['n', 'g20003']);
    await store.whenWritesSettled();

    const key = SAVED_GAMES_KEY;
    expect(calls.map(([name]) => name)).toEqual([
      'store_upsert_records',
      'store_upsert_records',
      'store_delete_records',
    ]);
    expect(JSON.parse(calls[0][1]?.records as string)).toEqual(many);
    expect(calls[1][1]).toEqual({
      key,
      records: '[' + serializeSavedGames([named]).slice(1, -1) + ']',
      cap: 20000,
    });
    expect(JSON.parse(calls[1][1]?.records as string)).toEqual([named]);
    expect(calls[2][1]).toEqual({ key, id: 'g20004' });
    // The page's list is the stored value; a backup reads it as text.
    expect(JSON.parse(store.readText(key) ?? '')).toHaveLength(19999);
  });
});
