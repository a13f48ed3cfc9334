import { afterEach, describe, expect, it, vi } from 'vitest';
import type { BotConfig } from '../bot/playstyles';
import { scripted } from '../bot/testing/scriptedAnalyzer';
import type { Analyzer } from '../chess/engine';
import { startLocalServer, type LocalServer } from '../server/testing/localTestServer';
import { selectBotMove } from './botMoves';

const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
const bot = (playstyle: string, elo = 1400): BotConfig => ({
  engine: 'maia2',
  elo,
  adaptive: false,
  playstyle,
});

describe('selectBotMove', () => {
  let server: LocalServer | undefined;
  afterEach(async () => {
    await server?.close();
    server = undefined;
    vi.restoreAllMocks();
  });

  const served = {
    uci: 'g8f6',
    san: 'Nf6',
    evalCpWhite: 20,
    source: 'style_engine',
    flavorLine: 'Un coup logique dans cette structure.',
  };

  it('asks the companion server in web mode, identified, with the bot record', async () => {
    server = await startLocalServer(() => ({ body: JSON.stringify(served) }));
    const { analyzer, calls } = scripted({});
    const config = bot('positional', 1800);
    const move = await selectBotMove(START, [], config, {
      analyzer,
      serverBase: `${server.base}/`,
      desktop: false,
    });
    expect(move).toEqual(served);
    expect(calls).toEqual([]);
    const [seen] = server.seen;
    expect([seen.method, seen.url, seen.headers['content-type']]).toEqual([
      'POST',
      '/api/engine/bot-move',
      'application/json',
    ]);
    expect(seen.headers['x-pf-client']).toMatch(/^[0-9a-f]{24}$/);
    expect(seen.headers['x-pf-version']).toBe('0.5.1');
    expect(JSON.parse(seen.body)).toEqual({ fen: START, movesSan: [], bot: config });
  });

  it('reports a server failure with its status', async () => {
    server = await startLocalServer(() => ({ status: 503, body: '{}' }));
    await expect(
      selectBotMove(START, [], bot('aggressive'), { serverBase: server.base, desktop: false }),
    ).rejects.toThrow('Erreur calcul Bot (503)');
  });

  it('falls back on the server when the local engine fails on the desktop', async () => {
    server = await startLocalServer(() => ({ body: JSON.stringify(served) }));
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const broken: Analyzer = () => Promise.reject(new Error('Stockfish introuvable'));
    const move = await selectBotMove(START, [], bot('aggressive'), {
      analyzer: broken,
      serverBase: server.base,
      desktop: true,
    });
    expect(move).toEqual(served);
    expect(warn.mock.calls[0][0]).toBe('Stockfish local indisponible');
  });

  it('stays local on the desktop when the engine answers', async () => {
    server = await startLocalServer(() => ({ body: JSON.stringify(served) }));
    const afterD4 = 'rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1';
    const { analyzer } = scripted({ [afterD4]: ['info depth 8 score cp -20 pv d7d5'] });
    const move = await selectBotMove(START, [], bot('positional'), {
      analyzer,
      random: () => 0,
      serverBase: server.base,
      desktop: true,
    });
    expect([move.san, move.evalCpWhite]).toEqual(['d4', 20]);
    expect(server.seen).toEqual([]);
  });
});
