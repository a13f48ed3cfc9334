import { describe, expect, it } from 'vitest';
import type { Classification } from '../chess/classify';
import { evalGraphGeometry } from './evalGraphGeometry';

const ply = (winPercentWhite: number, classification: Classification = 'good') => ({
  winPercentWhite,
  classification,
});

describe('evalGraphGeometry', () => {
  it('starts in the middle, spreads the plies over the width and clamps the chances', () => {
    const g = evalGraphGeometry([ply(50), ply(100), ply(0, 'blunder'), ply(75)], 2);
    expect(g.line).toBe('0,42.0 100,42.0 200,3.4 300,80.6 400,21.0');
    expect(g.blunders).toEqual([{ x: 300, y: 80.6 }]);
    expect(g.cursorX).toBe(200);
    expect(g.area.startsWith('M0,84 L0,42.0 L100,42.0')).toBe(true);
    expect(g.area.endsWith('L400,84 Z')).toBe(true);
  });

  it.each([
    [-3, 0],
    [0, 0],
    [3, 400],
    [40, 400],
  ])('puts the cursor of ply %i at x = %i', (current, x) => {
    expect(evalGraphGeometry([ply(50), ply(50), ply(50)], current).cursorX).toBe(x);
  });

  it('writes y with one decimal', () => {
    expect(evalGraphGeometry([ply(61.23)], 1).line).toBe('0,42.0 400,32.6');
  });
});
