import { afterEach, describe, expect, it } from 'vitest';
import { fetchChessComProfile, scanChessComGames } from './endpoints';
import { startLocalServer, type Answer, type LocalServer } from './testing/localTestServer';

let server: LocalServer;
afterEach(() => server.close());

async function serve(answer: Answer) {
  server = await startLocalServer(() => answer);
  return server;
}

describe('fetchChessComProfile', () => {
  it('trims and encodes the name as one path segment, with the limit', async () => {
    await serve({ body: '{"username":"Magnus C","ratings":{},"recentGames":[]}' });
    const profile = await fetchChessComProfile(`${server.base}/`, '  Magnus C/x ', 50);
    expect(profile.username).toBe('Magnus C');
    expect(server.seen[0].url).toBe('/api/chesscom/profile/Magnus%20C%2Fx?limit=50');
    expect(server.seen[0].headers['x-pf-client']).toMatch(/^[0-9a-f]{24}$/);
  });

  it.each([
    [{ status: 404, body: '{"error":"Utilisateur inconnu"}' }, 'Utilisateur inconnu'],
    [{ status: 200, body: '{"error":"Chess.com ne répond pas"}' }, 'Chess.com ne répond pas'],
    [{ status: 404, body: '{}' }, 'Profil Chess.com " bob " introuvable.'],
    [{ status: 502, body: '{"error":""}' }, 'Profil Chess.com " bob " introuvable.'],
  ])('fails on %j with %s', async (answer, message) => {
    await serve(answer);
    await expect(fetchChessComProfile(server.base, ' bob ')).rejects.toThrow(message);
    expect(server.seen[0].url).toBe('/api/chesscom/profile/bob?limit=20');
  });

  it('fails with the parser’s text on a body that is not JSON', async () => {
    await serve({ status: 500, body: '<html>' });
    await expect(fetchChessComProfile(server.base, 'bob')).rejects.toThrow(SyntaxError);
  });
});

describe('scanChessComGames', () => {
  it('posts the trimmed name and the count as JSON', async () => {
    await serve({ body: '{"gamesAnalyzed":10}' });
    const scan = await scanChessComGames(server.base, ' bob ', 10);
    expect(scan.gamesAnalyzed).toBe(10);
    const [seen] = server.seen;
    expect([seen.method, seen.url, seen.headers['content-type']]).toEqual([
      'POST',
      '/api/chesscom/scan',
      'application/json',
    ]);
    expect(JSON.parse(seen.body)).toEqual({ username: 'bob', maxGames: 10 });
  });

  it.each([
    [{ status: 500, body: '{}' }, 'Échec du scan des parties Chess.com.'],
    [{ status: 200, body: '{"error":"Trop de requêtes"}' }, 'Trop de requêtes'],
  ])('fails on %j with %s', async (answer, message) => {
    await serve(answer);
    await expect(scanChessComGames(server.base, 'bob')).rejects.toThrow(message);
  });
});
