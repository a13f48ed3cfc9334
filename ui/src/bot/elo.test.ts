import { describe, expect, it } from 'vitest';
import { depthForElo, noiseAmplitudeForElo, windowForElo } from './elo';

describe('Elo tables', () => {
  it.each([
    [400, 6, 398, 62],
    [800, 6, 301, 53],
    [999, 6, 259, 49],
    [1000, 9, 259, 49],
    [1400, 9, 184, 40],
    [1699, 9, 138, 33],
    [1700, 12, 137, 33],
    [2000, 12, 99, 27],
    [2300, 15, 69, 20],
    [2600, 15, 47, 13],
    [3000, 15, 31, 4],
    [3200, 15, 28, 3],
  ])('Elo %i: depth %i, window %i cp, noise %i', (elo, depth, window, noise) => {
    expect([depthForElo(elo), windowForElo(elo), noiseAmplitudeForElo(elo)]).toEqual([
      depth,
      window,
      noise,
    ]);
  });

  it('clamps the Elo to 400..3200 for the window and the noise', () => {
    expect([windowForElo(100), noiseAmplitudeForElo(100)]).toEqual([398, 62]);
    expect([windowForElo(3500), noiseAmplitudeForElo(3500)]).toEqual([28, 3]);
  });
});
