import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { host } from '../platform/testing/switchableHost';
import { startLocalServer, type Answer, type LocalServer } from '../server/testing/localTestServer';
import { requestAnalysis } from './requestAnalysis';
import type { PositionAnalysis } from '../chess/engine';
import { START_FEN } from '../chess/position';

// The host bridge as the page sees it: desktop or web, and the host's command call.
vi.mock(
  '../platform/bridge',
  async () => (await import('../platform/testing/switchableHost')).bridgeModule,
);

const FEN = 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1';
const SERVER_ANALYSIS: PositionAnalysis = {
  fen: FEN,
  turn: 'black',
  evalCpWhite: 31,
  mateWhite: null,
  winPercentWhite: 52.9,
  opening: { eco: 'B00', name: 'Ouverture du Pion Roi' },
  lines: [],
};

let server: LocalServer;
async function serve(answer: Answer | (() => Answer)) {
  server = await startLocalServer(typeof answer === 'function' ? answer : () => answer);
}

beforeEach(() => {
  host.desktop = false;
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(async () => {
  vi.restoreAllMocks();
  await server?.close();
});

describe('requestAnalysis from the server', () => {
  it('posts the request with the identification headers and returns the reply', async () => {
    await serve({ body: JSON.stringify(SERVER_ANALYSIS) });
    const analysis = await requestAnalysis(`${server.base}/`, FEN, ['e4']);
    expect(analysis).toEqual(SERVER_ANALYSIS);
    const [seen] = server.seen;
    expect(seen.method).toBe('POST');
    expect(seen.url).toBe('/api/engine/analyze');
    expect(seen.headers['content-type']).toBe('application/json');
    expect(seen.headers['x-pf-client']).toMatch(/^[0-9a-f]{24}$/);
    expect(seen.headers['x-pf-version']).toBe('0.5.1');
    expect(JSON.parse(seen.body)).toEqual({ fen: FEN, depth: 13, multipv: 3, movesSan: ['e4'] });
  });

  it.each([
    [500, '{"error":"ignored"}'],
    [404, 'not json'],
  ])('fails on status %i without reading the body', async (status, body) => {
    await serve({ status, body });
    await expect(requestAnalysis(server.base, FEN, [], 10, 2)).rejects.toThrow(
      `Erreur moteur Stockfish (${status})`,
    );
    expect(JSON.parse(server.seen[0].body)).toMatchObject({ depth: 10, multipv: 2 });
  });

  it('is cancelled by its signal', async () => {
    await serve({ body: JSON.stringify(SERVER_ANALYSIS) });
    const controller = new AbortController();
    controller.abort();
    await expect(
      requestAnalysis(server.base, FEN, [], 13, 3, controller.signal),
    ).rejects.toMatchObject({ name: 'AbortError' });
  });
});

describe('requestAnalysis in the desktop', () => {
  it('uses the local engine and does not call the server', async () => {
    await serve({ body: JSON.stringify(SERVER_ANALYSIS) });
    host.desktop = true;
    const calls: unknown[] = [];
    host.invoke = async (name, args) => {
      calls.push([name, args]);
      return ['info depth 13 multipv 1 score cp -20 nodes 1 pv e7e5 g1f3', 'bestmove e7e5'];
    };
    const analysis = await requestAnalysis(server.base, FEN, ['e4']);
    expect(calls).toEqual([['engine_analyze', { fen: FEN, depth: 13, multipv: 3 }]]);
    expect(analysis).toMatchObject({
      fen: FEN,
      turn: 'black',
      evalCpWhite: 20,
      opening: { eco: 'B00' },
      lines: [{ bestSan: 'e5', pvSan: ['e5', 'Nf3'] }],
    });
    expect(server.seen).toEqual([]);
  });

  it('passes a slot to the host, and a replaced search never falls back to the server', async () => {
    await serve({ body: JSON.stringify(SERVER_ANALYSIS) });
    host.desktop = true;
    const calls: unknown[] = [];
    const replaced = new Error('Analyse remplacée par une demande plus récente');
    host.invoke = async (name, args) => {
      calls.push([name, args]);
      throw replaced;
    };
    const controller = new AbortController();
    const first = requestAnalysis(server.base, FEN, [], 13, 3, controller.signal, 'live');
    controller.abort(); // the watcher moved on before the host answered
    await expect(first).rejects.toBe(replaced);
    expect(calls).toEqual([['engine_analyze', { fen: FEN, depth: 13, multipv: 3, slot: 'live' }]]);
    expect(server.seen).toEqual([]);
    expect(console.warn).not.toHaveBeenCalled();
  });

  it.each([
    [
      'the host command fails',
      START_FEN,
      () => Promise.reject(new Error('Stockfish introuvable (x) : y')),
    ],
    // An unplayable FEN fails while its lines are turned into SAN.
    [
      'the lines cannot be read for this FEN',
      '8/8/8/8/8/8/8/8 w - - 0 1',
      async () => ['info depth 1 score cp 0 pv e2e4'],
    ],
  ])('asks the server when %s', async (_case, fen, invoke) => {
    await serve({ body: JSON.stringify(SERVER_ANALYSIS) });
    host.desktop = true;
    host.invoke = invoke;
    const analysis = await requestAnalysis(server.base, fen, []);
    expect(server.seen).toHaveLength(1);
    expect(analysis.evalCpWhite).toBe(31);
    expect(console.warn).toHaveBeenCalledWith('Stockfish local indisponible', expect.any(Error));
  });
});
