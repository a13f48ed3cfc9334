import { describe, expect, it, vi } from 'vitest';
import { requestAnalysis } from '../app/requestAnalysis';
import { requestReview } from '../app/requestReview';
import { serverBotMove } from './engineRequests';
import { askCoach } from './coachProviders';
import { fetchChessComProfile, scanChessComGames } from './endpoints';
import { fetchOrExplain, serverFetch, serverUnreachable } from './client';
import { closedLoopbackBase } from './testing/localTestServer';

vi.mock('../platform/bridge', () => ({
  isDesktop: false,
  invoke: () => Promise.reject(new Error()),
}));

const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
const COACH = { fen: START, question: 'Un plan ?' };
const BOT = { engine: 'maia2', elo: 1400, adaptive: false, playstyle: 'human_balanced' } as const;

describe('a server that cannot be reached', () => {
  // Every call that builds a message for the user from a failed request to the server.
  const calls: [string, (base: string) => Promise<unknown>][] = [
    ['analysis', (base) => requestAnalysis(base, START, [])],
    ['review', (base) => requestReview(`${base}/`, '1. e4 e5 *')],
    ['bot move', (base) => serverBotMove(base, START, [], BOT)],
    ['Chess.com profile', (base) => fetchChessComProfile(base, 'bob')],
    ['Chess.com scan', (base) => scanChessComGames(base, 'bob')],
    ['coach', (base) => askCoach(COACH, { mode: 'server_dave', serverBaseUrl: base })],
  ];

  it.each(calls)('%s: says so in French, with the address', async (_name, call) => {
    const base = await closedLoopbackBase();
    const failure = await call(base).then(
      () => null,
      (e: unknown) => e,
    );
    expect(failure).toBeInstanceOf(Error);
    expect((failure as Error).message).toBe(
      `Serveur injoignable (${base}). Vérifie qu’il est lancé et son adresse dans les paramètres.`,
    );
  });

  it.each([
    [
      'local_ollama',
      (base: string) => `Ollama local injoignable sur ${base}. Vérifie qu’il est lancé.`,
    ],
    [
      'byok_cloud',
      (base: string) => `API Cloud injoignable (${base}). Vérifie son adresse et la connexion.`,
    ],
  ])('coach provider %s: names the provider and its address', async (mode, message) => {
    const base = await closedLoopbackBase();
    const config = { mode, byokApiKey: 'sk-1', localOllamaUrl: base, byokBaseUrl: base };
    await expect(askCoach(COACH, config)).rejects.toThrow(message(base));
  });

  it('names a malformed address as typed', async () => {
    await expect(serverFetch('serveur mal tapé/api/health')).rejects.toThrow(
      serverUnreachable('serveur mal tapé/api/health'),
    );
  });

  it('leaves a cancelled request failing as an abort', async () => {
    const controller = new AbortController();
    controller.abort();
    const base = await closedLoopbackBase();
    await expect(
      fetchOrExplain(base, { signal: controller.signal }, serverUnreachable),
    ).rejects.toMatchObject({ name: 'AbortError' });
  });
});
