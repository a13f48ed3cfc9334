import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { host } from '../platform/testing/switchableHost';
import { startLocalServer, type Answer, type LocalServer } from '../server/testing/localTestServer';
import { emptySummary, type GameReview } from '../chess/review';
import { requestReview } from './requestReview';

// The host bridge as the page sees it: desktop or web, and the host's command call.
vi.mock(
  '../platform/bridge',
  async () => (await import('../platform/testing/switchableHost')).bridgeModule,
);

const PGN = '[White "Alice"]\n\n1. e4 e5 *';
// A server review may carry classes the local review never produces.
const SERVER_REVIEW: GameReview = {
  headers: { white: 'Alice', black: 'Noirs' },
  opening: { eco: 'C20', name: 'Début Ouvert (1.e4 e5)' },
  whiteSummary: { ...emptySummary(), best: 1 },
  blackSummary: { ...emptySummary(), accuracy: 12.5, blunder: 1 },
  plies: [],
};

let server: LocalServer;
async function serve(answer: Answer) {
  server = await startLocalServer(() => answer);
}

beforeEach(() => {
  host.desktop = false;
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(async () => {
  vi.restoreAllMocks();
  await server?.close();
});

describe('requestReview from the server', () => {
  it('posts the PGN with the identification headers and returns the review as sent', async () => {
    await serve({ body: JSON.stringify(SERVER_REVIEW) });
    await expect(requestReview(`${server.base}/`, PGN)).resolves.toEqual(SERVER_REVIEW);
    const [seen] = server.seen;
    expect([seen.method, seen.url]).toEqual(['POST', '/api/engine/game-review']);
    expect(seen.headers['content-type']).toBe('application/json');
    expect(seen.headers['x-pf-client']).toMatch(/^[0-9a-f]{24}$/);
    expect(seen.headers['x-pf-version']).toBe('0.5.1');
    expect(JSON.parse(seen.body)).toEqual({ pgn: PGN, budget: 'deep' });
  });

  it.each([
    [200, '{"error":"PGN illisible"}', 'PGN illisible'],
    [422, '{"error":"Partie trop longue"}', 'Partie trop longue'],
    [500, '{}', 'Erreur Game Review (500)'],
    [503, '{"error":""}', 'Erreur Game Review (503)'],
    [200, 'null', 'Erreur Game Review (200)'],
    [200, '[]', 'Erreur Game Review (200)'],
    [200, '[{"plies":[]}]', 'Erreur Game Review (200)'],
  ])('fails on status %i with body %s', async (status, body, message) => {
    await serve({ status, body });
    await expect(requestReview(server.base, PGN)).rejects.toThrow(message);
  });

  it.each([
    [502, 'Erreur Game Review (502)'],
    [200, 'réponse illisible du serveur'],
  ])('fails in French on status %i with a body that is not JSON', async (status, message) => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    await serve({ status, body: '<html>Bad gateway</html>' });
    const failure = requestReview(server.base, PGN);
    await expect(failure).rejects.toThrow(message);
    // The runtime's own words stay in the console.
    if (status === 200) expect(String(logged.mock.calls[0][1])).toMatch(/JSON|Unexpected/);
  });
});

describe('requestReview in the desktop', () => {
  it('asks the server when the local engine fails', async () => {
    await serve({ body: JSON.stringify(SERVER_REVIEW) });
    host.desktop = true;
    host.invoke = () => Promise.reject(new Error('Stockfish s’est arrêté'));
    await expect(requestReview(server.base, PGN)).resolves.toEqual(SERVER_REVIEW);
    expect(console.warn).toHaveBeenCalledWith('Stockfish local indisponible', expect.any(Error));
  });

  it('does not ask the server for a text without moves', async () => {
    await serve({ body: JSON.stringify(SERVER_REVIEW) });
    host.desktop = true;
    const review = await requestReview(server.base, 'pas une partie');
    expect(review.plies).toEqual([]);
    expect(server.seen).toEqual([]);
  });
});
