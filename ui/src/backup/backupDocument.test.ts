import { describe, expect, it } from 'vitest';
import {
  backupText,
  decodeBackupBytes,
  MAX_BACKUP_BYTES,
  NOT_A_BACKUP,
  NOT_JSON,
  NOT_TEXT,
  readBackupText,
  storedGames,
  webBackupName,
} from './backupDocument';

const game = (id: unknown, pgn: unknown = '1. e4 *') => ({ id, mode: 'bot', timestamp: 1, pgn });
const nested = (depth: number) => JSON.parse('['.repeat(depth) + ']'.repeat(depth)) as unknown;

describe('readBackupText', () => {
  it.each([
    ['not JSON', '{"app": "pawnforge",', NOT_JSON],
    ['empty', '', NOT_JSON],
    ['a PGN', '[Event "Casual"]\n1. e4 e5 *', NOT_JSON],
    ['JSON without app', '{"settings": {}, "games": []}', NOT_A_BACKUP],
    ['another app', '{"app": "Pawnforge"}', NOT_A_BACKUP],
    ['null', 'null', NOT_A_BACKUP],
    ['an array', '[{"app": "pawnforge"}]', NOT_A_BACKUP],
  ])('refuses %s', (_case, text, message) => {
    expect(() => readBackupText(text)).toThrow(message);
  });

  it('keeps only games that can be shown, each id once, and counts the others', () => {
    const text = JSON.stringify({
      app: 'pawnforge',
      games: [
        game('a'),
        game(7),
        { id: 'b', timestamp: 1 },
        game('c', 12),
        null,
        'x',
        [game('d')],
        game('a', 'second copy'),
        game('e', ''),
        { ...game('f'), mode: 'tournament' },
        { ...game('g'), mode: undefined },
        { ...game('h'), extra: 'DEEP' },
      ],
    }).replace('"DEEP"', '['.repeat(100_000) + ']'.repeat(100_000));
    const read = readBackupText(text);
    expect(read.games).toEqual([game('a'), game('e', '')]);
    // Everything but the two kept games and the repeated id.
    expect(read.skipped).toBe(9);
  });

  it('a document nested 100,000 deep is read; deep settings fields are left out', () => {
    const text = `{"app":"pawnforge","settings":{"muted":true,"pieces":${JSON.stringify(nested(1000))},"x":${'['.repeat(100_000)}${']'.repeat(100_000)}},"games":[]}`;
    const read = readBackupText(text);
    expect(read.settings).toEqual({ muted: true });
    // What is left can cross to the page.
    expect(() => structuredClone(read)).not.toThrow();
  });

  it.each([
    ['no games field', {}],
    ['games not a list', { games: { a: 1 } }],
  ])('reads %s as no games', (_case, extra) => {
    const read = readBackupText(
      JSON.stringify({ app: 'pawnforge', settings: { muted: true }, ...extra }),
    );
    expect(read).toEqual({ settings: { muted: true }, games: [], skipped: 0 });
  });

  it('reads a document that starts with a byte-order mark', () => {
    expect(readBackupText('\uFEFF{"app":"pawnforge"}').games).toEqual([]);
  });
});

describe('backupText', () => {
  it('writes app, settings and games in that order with two-space indentation', () => {
    const text = backupText({ muted: true }, []);
    expect(text).toBe(
      '{\n  "app": "pawnforge",\n  "settings": {\n    "muted": true\n  },\n  "games": []\n}',
    );
    expect(readBackupText(backupText({}, [game('z')])).games).toEqual([game('z')]);
  });

  it.each([
    [null, []],
    ['', []],
    ['{"a":1}', []],
    ['oops', []],
    ['[{"id":"a"}]', [{ id: 'a' }]],
  ])('takes the stored library %j as %j', (text, list) => {
    expect(storedGames(text)).toEqual(list);
  });
});

describe('decodeBackupBytes', () => {
  it('reads UTF-8 text and refuses bytes that are not text', () => {
    expect(decodeBackupBytes(new TextEncoder().encode('{"name":"Zoé ♞"}'))).toBe(
      '{"name":"Zoé ♞"}',
    );
    const png = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13]);
    expect(() => decodeBackupBytes(png)).toThrow(NOT_TEXT);
    expect(() => decodeBackupBytes(new Uint8Array([0x7b, 0, 0x7d]))).toThrow(NOT_TEXT);
  });

  it('refuses a text too large to be a backup before parsing it', () => {
    expect(() => readBackupText(' '.repeat(MAX_BACKUP_BYTES + 1))).toThrow(/trop volumineux/);
  });
});

describe('webBackupName', () => {
  it.each([
    [Date.UTC(2025, 0, 5, 12), 'pawnforge-sauvegarde-2025-01-05.json'],
    // 00:30 in Paris on 1 March is still 28 February in UTC.
    [Date.UTC(2025, 1, 28, 23, 30), 'pawnforge-sauvegarde-2025-02-28.json'],
    [Date.UTC(2024, 11, 31, 23, 59, 59), 'pawnforge-sauvegarde-2024-12-31.json'],
  ])('names the download of %i after the UTC date', (ms, name) => {
    expect(webBackupName(new Date(ms))).toBe(name);
  });
});
