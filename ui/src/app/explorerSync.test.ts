import { signal } from '@preact/signals';
import { describe, expect, it, vi } from 'vitest';
import type { SavedGame } from '../savedGames/library';
import { savedGame } from '../savedGames/testing/libraryTestGames';
import { START_FEN } from '../chess/position';
import { pagePort } from '../platform/explorerWorker';
import { ALL_GAMES } from '../explorer/explorerQuery';
import { CHUNK, ExplorerSync } from './explorerSync';

const game = (i: number, moves: string): SavedGame =>
  savedGame(`g${i}`, { timestamp: i, playerColor: 'white', playerResult: 'win', pgn: moves });

async function caughtUp(sync: ExplorerSync) {
  await vi.waitFor(
    () => {
      const { done, total } = sync.progress.value;
      if (done !== total || !sync.ready.value) throw new Error(`index at ${done} / ${total}`);
    },
    { timeout: 5000, interval: 5 },
  );
}

async function startCounts(sync: ExplorerSync) {
  const answer = await sync.lookup(START_FEN, ALL_GAMES);
  return Object.fromEntries(answer.rows.map((r) => [r.san, r.games]));
}

describe('explorer sync', () => {
  it('builds in chunks after start, then forwards each add, change and delete', async () => {
    const many = Array.from({ length: CHUNK * 2 + 3 }, (_, i) =>
      game(i, i % 3 ? '1. e4' : '1. d4'),
    );
    const games = signal<readonly SavedGame[]>(many);
    const sync = new ExplorerSync(games, pagePort);
    expect(sync.building.value).toBe(false);
    sync.start();
    expect(sync.progress.value).toEqual({ done: 0, total: many.length });
    expect(sync.building.value).toBe(true);
    await caughtUp(sync);
    expect(sync.building.value).toBe(false);
    expect(await startCounts(sync)).toEqual({ e4: 335, d4: 168 });

    const changed = { ...many[0], pgn: '1. c4' };
    games.value = [game(9999, '1. Nf3'), changed, ...many.slice(2)];
    // One game in a written library is no build to show.
    expect(sync.building.value).toBe(false);
    await caughtUp(sync);
    expect(await startCounts(sync)).toEqual({ e4: 334, d4: 167, c4: 1, Nf3: 1 });
    sync.dispose();
  });

  it('drops a queued record replaced before it was sent', async () => {
    const games = signal<readonly SavedGame[]>(
      Array.from({ length: CHUNK * 3 }, (_, i) => game(i, '1. e4')),
    );
    const sync = new ExplorerSync(games, pagePort);
    sync.start();
    const last = games.value.length - 1;
    games.value = [...games.value.slice(0, last), game(last, '1. g3')];
    await caughtUp(sync);
    expect(sync.progress.value.total).toBe(CHUNK * 3);
    expect(await startCounts(sync)).toEqual({ e4: CHUNK * 3 - 1, g3: 1 });
    sync.dispose();
  });
});
