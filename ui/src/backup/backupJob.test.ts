import { describe, expect, it } from 'vitest';
import { savedGame } from '../savedGames/testing/libraryTestGames';
import { BYTES_PER_MESSAGE, GAMES_PER_MESSAGE, runBackupJob, type BackupReply } from './backupJob';

async function read(text: string): Promise<BackupReply[]> {
  const replies: BackupReply[] = [];
  await runBackupJob({ kind: 'read', source: text }, (r) => replies.push(r));
  return replies;
}

const document = (games: unknown[]) => JSON.stringify({ app: 'pawnforge', games });

describe('reading a backup on the worker', () => {
  it.each([
    ['many small games', 450, 10, [200, 200, 50]],
    // Large records go a few at a time, so the page never parses megabytes in one task.
    ['games of 100,000 characters', 7, 100_000, [2, 2, 2, 1]],
    ['one game larger than a message', 2, 2 * BYTES_PER_MESSAGE, [1, 1]],
  ])(
    '%s arrive in slices of at most 200 games and about 256 KB',
    async (_c, count, size, slices) => {
      const games = Array.from({ length: count }, (_, i) =>
        savedGame(`g${i}`, { pgn: 'x'.repeat(size) }),
      );
      const replies = await read(document(games));
      expect(replies[0]).toEqual({ kind: 'settings', settings: undefined, count, skipped: 0 });
      const parts = replies.filter((r) => r.kind === 'games');
      expect(parts.map((p) => p.ends.length)).toEqual(slices);
      for (const p of parts) {
        expect(p.ends.length).toBeLessThanOrEqual(GAMES_PER_MESSAGE);
        if (p.ends.length > 1) expect(p.bytes.length).toBeLessThanOrEqual(BYTES_PER_MESSAGE + 1000);
      }
      expect(replies.at(-1)).toEqual({ kind: 'end' });
    },
  );

  it('a runtime failure reaches the page in French, its own text kept for the console', async () => {
    const replies = await read('{"app":"pawnforge","games":[');
    expect(replies).toEqual([
      {
        kind: 'error',
        message: expect.stringMatching(/^Ce fichier n'est pas du JSON lisible/),
        detail: expect.stringMatching(/^SyntaxError/),
      },
    ]);
  });
});
