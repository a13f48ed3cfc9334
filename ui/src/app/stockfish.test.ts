// Against the real engine, spoken to exactly as the desktop host does.
import { afterAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { startLocalServer, type LocalServer } from '../server/testing/localTestServer';
import { requestAnalysis } from './requestAnalysis';
import { localAnalyzer } from '../platform/hostEngine';
import { CLASSIFICATIONS } from '../chess/classify';
import { requestReview } from './requestReview';
import { UciEngine } from '../chess/testing/uciEngine';

const engine = new UciEngine();
vi.mock('../platform/bridge', () => ({
  isDesktop: true,
  invoke: (name: string, args: Record<string, unknown>) => engine.invoke(name, args),
}));

const CLASSES = CLASSIFICATIONS;
let server: LocalServer;

beforeEach(async () => {
  // Reached only if the local path failed: record, and answer with an error.
  server ??= await startLocalServer(() => ({ status: 500, body: '{}' }));
});
afterAll(async () => {
  await engine.stop();
  await server?.close();
});

describe('with the real Stockfish', () => {
  it('analyses a position into three ranked lines with the opening name', async () => {
    const fen = 'rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2';
    const analysis = await requestAnalysis(server.base, fen, ['e4', 'e5'], 10, 3);
    expect(analysis).toMatchObject({ fen, turn: 'white', mateWhite: null });
    expect(analysis.opening).toEqual({ eco: 'C20', name: 'Début Ouvert (1.e4 e5)' });
    expect(analysis.lines.map((l) => l.multipv)).toEqual([1, 2, 3]);
    for (const line of analysis.lines) {
      expect(line.pvUci.length).toBeGreaterThan(0);
      expect(line.pvUci.length).toBeLessThanOrEqual(6);
      expect(line.pvSan[0]).toBe(line.bestSan);
      expect(Math.abs(line.evalCpWhite)).toBeLessThan(300);
    }
    expect(analysis.evalCpWhite).toBe(analysis.lines[0].evalCpWhite);
    expect(server.seen).toEqual([]);
  });

  it('gives no line for a checkmated side', async () => {
    const mated = 'rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3';
    await expect(localAnalyzer(mated, 8, 1)).resolves.toEqual({ turn: 'white', lines: [] });
  });

  it('reviews a short real game', async () => {
    const pgn =
      '[White "Alice"]\n[Black "Bob"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 *';
    const before = engine.searches;
    const review = await requestReview(server.base, pgn, { budget: 'quick' });
    // One search per position, and a second one with two lines per "great" candidate.
    expect(engine.searches - before).toBeGreaterThanOrEqual(11);
    expect(server.seen).toEqual([]);
    expect(review.headers).toMatchObject({ white: 'Alice', black: 'Bob' });
    expect(review.opening).toEqual({ eco: 'C60', name: 'Partie Espagnole (Ruy Lopez)' });
    expect(review.plies.map((p) => p.san)).toEqual(
      'e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7'.split(' '),
    );
    for (const ply of review.plies) {
      expect(CLASSES).toContain(ply.classification);
      expect(ply.accuracy).toBeGreaterThanOrEqual(0);
      expect(ply.accuracy).toBeLessThanOrEqual(100);
      expect(ply.bestUci).toMatch(/^[a-h][1-8][a-h][1-8][qrbn]?$/);
      expect(ply.commentFr.length).toBeGreaterThan(10);
    }
    expect(review.plies[0].classification).toBe('theory');
    expect(review.whiteSummary.accuracy).toBeGreaterThan(50);
    expect(review.plies[8]).toMatchObject({ uci: 'e1h1', playedText: 'Petit roque' });
  });

  it('reviews a mate found by the engine', async () => {
    const review = await requestReview(server.base, '1. f3 e5 2. g4 Qh4#', { budget: 'quick' });
    expect(review.plies[3]).toMatchObject({
      evalCpWhite: -10000,
      mateWhite: 0,
      accuracy: 100,
      bestUci: 'd8h4',
      commentFr: 'Le meilleur coup de la position. Échec et mat.',
    });
    expect(review.blackSummary.accuracy).toBeGreaterThan(review.whiteSummary.accuracy);
  });
});
