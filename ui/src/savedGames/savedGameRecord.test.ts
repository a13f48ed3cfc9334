import { describe, expect, it } from 'vitest';
import type { SavedGame } from './library';
import { readSavedGame, validSavedGames } from './savedGameRecord';
import { savedGame } from './testing/libraryTestGames';

const sound = savedGame('bot_1', {
  timestamp: 1700000000000,
  playerResult: 'win',
  playerColor: 'white',
  inProgress: false,
  bot: { elo: 1400, playstyle: 'human_balanced' },
  openingName: 'Partie espagnole',
  accuracy: { white: 91.4, black: 63.6 },
  pgn: '1. e4 e5 *',
});
const bad = (patch: Record<string, unknown>) => ({ ...sound, ...patch });

describe('readSavedGame', () => {
  it('returns a sound record itself, unchanged', () => {
    expect(readSavedGame(sound)).toBe(sound);
    expect(readSavedGame(savedGame('import_2', { mode: 'imported' }))).toEqual(
      savedGame('import_2', { mode: 'imported' }),
    );
  });

  it.each<[string, unknown]>([
    ['null', null],
    ['a number', 42],
    ['a text', 'bot_1'],
    ['an array', [sound]],
    ['no id', bad({ id: undefined })],
    ['a numeric id', bad({ id: 7 })],
    ['no pgn', bad({ pgn: undefined })],
    ['a pgn that is not text', bad({ pgn: { moves: [] } })],
    ['no mode', bad({ mode: undefined })],
    ['an unknown mode', bad({ mode: 'tournament' })],
    ['a mode that is an object', bad({ mode: { name: 'bot' } })],
  ])('refuses %s', (_, value) => {
    expect(readSavedGame(value)).toBeNull();
  });

  it.each<[string, Record<string, unknown>, Partial<SavedGame>]>([
    ['a null accuracy side', { accuracy: { white: null, black: 80 } }, { accuracy: undefined }],
    ['an accuracy in text', { accuracy: { white: '91', black: '63' } }, { accuracy: undefined }],
    ['a null accuracy', { accuracy: null }, { accuracy: undefined }],
    ['a bot without elo', { bot: { playstyle: 'human_balanced' } }, { bot: undefined }],
    ['an unknown result', { playerResult: 'victory' }, { playerResult: undefined }],
    ['a colour that is no side', { playerColor: 'red' }, { playerColor: undefined }],
    ['inProgress as text', { inProgress: 'true' }, { inProgress: undefined }],
    ['an opening that is a number', { openingName: 12 }, { openingName: undefined }],
    [
      'null names',
      { whiteName: null, blackName: null },
      { whiteName: 'Blancs', blackName: 'Noirs' },
    ],
    [
      'labels of the wrong kind',
      { resultLabel: 1, playedAt: {} },
      { resultLabel: '', playedAt: '' },
    ],
    ['no timestamp', { timestamp: undefined }, { timestamp: 0 }],
    ['a timestamp in text', { timestamp: '1700000000000' }, { timestamp: 0 }],
  ])('shows a record with %s, mending a copy', (_, patch, expected) => {
    const value = bad(patch);
    const before = structuredClone(value);
    const read = readSavedGame(value);
    expect(read).not.toBe(value);
    const want: Record<string, unknown> = { ...sound, ...expected };
    for (const key of Object.keys(want)) if (want[key] === undefined) delete want[key];
    expect(read).toEqual(want);
    expect(value).toEqual(before);
  });
});

describe('validSavedGames', () => {
  it('keeps the same list when every record is sound', () => {
    const list = [sound, savedGame('b'), savedGame('c')];
    expect(validSavedGames(list)).toBe(list);
    expect(validSavedGames([])).toEqual([]);
  });

  it('leaves out what cannot be shown and mends the rest, in order', () => {
    const list = [
      null,
      sound,
      bad({ id: 'x', accuracy: { white: null, black: 1 } }),
      'junk',
      savedGame('d'),
    ];
    const shown = validSavedGames(list);
    expect(shown.map((g) => g.id)).toEqual(['bot_1', 'x', 'd']);
    expect(shown[0]).toBe(sound);
    expect(shown[1].accuracy).toBeUndefined();
    expect(list).toHaveLength(5);
  });
});
