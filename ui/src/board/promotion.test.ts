import { describe, expect, it } from 'vitest';
import { isPromotionMove } from './promotion';
import { resolveMovable } from './shapes';

describe('isPromotionMove', () => {
  const fen = 'r3k3/1P4P1/8/8/8/8/p6p/R3K2R w - - 0 1';
  it.each([
    ['b7', 'b8', true],
    ['b7', 'a8', true],
    ['a2', 'a1', true],
    ['h2', 'g1', true],
    ['a1', 'a8', false], // a rook
    ['e1', 'e2', false],
    ['g7', 'g6', false],
    ['c3', 'c8', false], // empty square
  ])('%s→%s: %s', (orig, dest, expected) => {
    expect(isPromotionMove(fen, orig, dest)).toBe(expected);
  });
});

describe('resolveMovable', () => {
  it.each([
    ['both', 'white', 'white'],
    ['both', 'black', 'black'],
    ['white', 'black', 'white'],
    ['black', 'white', 'black'],
    ['none', 'white', undefined],
  ] as const)('%s with %s to move → %s', (movable, turn, expected) => {
    expect(resolveMovable(movable, turn)).toBe(expected);
  });
});
