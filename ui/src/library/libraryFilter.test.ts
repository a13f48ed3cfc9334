import { describe, expect, it } from 'vitest';
import { filterGames, type LibraryFilter } from './libraryFilter';
import { savedGame } from '../savedGames/testing/libraryTestGames';

const list = [
  savedGame('bot_1', { openingName: 'Défense Sicilienne' }),
  savedGame('mp_1', { mode: 'multiplayer', whiteName: 'Alice', blackName: 'Bruno' }),
  savedGame('cc_1', { mode: 'chesscom', whiteName: 'MagnusC (2850)', blackName: 'ana (1400)' }),
  savedGame('import_1', { mode: 'imported', whiteName: 'Kasparov', blackName: 'Topalov' }),
];

describe('filterGames', () => {
  it.each<[LibraryFilter, string, string[]]>([
    ['all', '', ['bot_1', 'mp_1', 'cc_1', 'import_1']],
    ['all', '   ', ['bot_1', 'mp_1', 'cc_1', 'import_1']],
    ['all', 'SICIL', ['bot_1']],
    ['all', '  bruno ', ['mp_1']],
    ['all', 'ana', ['cc_1']],
    ['all', 'alice bruno', ['mp_1']],
    ['chesscom', '', ['cc_1']],
    ['imported', 'kasp', ['import_1']],
    ['bot', 'kasp', []],
    ['multiplayer', '', ['mp_1']],
  ])('%s + %j', (filter, query, ids) => {
    expect(filterGames(list, filter, query).map((g) => g.id)).toEqual(ids);
  });
});
