import { afterAll, describe, expect, it } from 'vitest';
import { UciEngine } from './uciEngine';

const engine = new UciEngine();
afterAll(() => engine.stop());

// A legal FEN padded with spaces inside the move counters' gap reads the same to the engine.
const padded = (bytes: number) => {
  const fen = '4k3/8/8/8/8/8/8/4K2R w K - 0 1';
  return fen.replace(' - ', ` -${' '.repeat(bytes - fen.length + 1)}`);
};

describe('UciEngine, the host’s engine dialogue for tests', () => {
  it('returns the lines after readyok up to the bestmove line, with the depth and width clamped', async () => {
    const lines = await engine.analyze('4k3/8/8/8/8/8/8/4K2R w K - 0 1', 0, 0);
    expect(lines.at(-1)).toMatch(/^bestmove \S+/);
    expect(lines.some((l) => l.startsWith('readyok') || l.startsWith('uciok'))).toBe(false);
    const depths = lines.map((l) => /^info depth (\d+)/.exec(l)?.[1]).filter(Boolean);
    expect(depths.every((d) => d === '1')).toBe(true);
  });

  it('refuses a FEN over 100 bytes or with a control character, then starts afresh', async () => {
    expect(padded(100)).toHaveLength(100);
    await expect(engine.analyze(padded(100), 1, 1)).resolves.toContainEqual(
      expect.stringMatching(/^bestmove/),
    );
    for (const fen of [padded(101), '4k3/8/8/8/8/8/8/4K2R\tw K - 0 1']) {
      await expect(engine.invoke('engine_analyze', { fen, depth: 1, multipv: 1 })).rejects.toThrow(
        'FEN invalide',
      );
    }
    await expect(engine.analyze('4k3/8/8/8/8/8/8/4K2R w K - 0 1', 1, 1)).resolves.toContainEqual(
      expect.stringMatching(/^bestmove/),
    );
    await expect(engine.invoke('engine_stop')).resolves.toBeNull();
  });
});
