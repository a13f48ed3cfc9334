import { describe, expect, it } from 'vitest';
import { fenTurn, lenientPosition, START_FEN, strictPosition } from './position';

describe('position readers', () => {
  it.each([
    ['not a fen', 'FEN invalide : not a fen'],
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1', 'FEN invalide'],
    [`${START_FEN} `, 'FEN invalide'],
    ['8/8/8/8/8/8/8/8 w - - 0 1', 'Position illégale : 8/8/8/8/8/8/8/8 w - - 0 1'],
    ['4k3/8/8/8/8/8/8/4KK2 w - - 0 1', 'Position illégale'],
    ['4k3/8/8/8/8/8/8/8 w - - 0 1', 'Position illégale'],
    // Black's king attacked with White to move.
    ['4k3/8/8/8/8/8/8/4RK2 w - - 0 1', 'Position illégale'],
    ['4k2P/8/8/8/8/8/8/4K3 w - - 0 1', 'Position illégale'],
  ])('refuses %j with %j', (fen, message) => {
    expect(() => strictPosition(fen)).toThrow(message);
    expect(lenientPosition(fen)).toBeUndefined();
  });

  it('reads playable positions, partial FEN included', () => {
    expect(strictPosition(START_FEN).turn).toBe('white');
    expect(lenientPosition('4k3/8/8/8/8/8/8/4K3 b - -')?.turn).toBe('black');
  });

  it('takes the side to move from the second field', () => {
    expect(fenTurn('4k3/8/8/8/8/8/8/4K3 b - - 0 1')).toBe('black');
    expect(fenTurn(START_FEN)).toBe('white');
    expect(fenTurn('garbage')).toBe('white');
  });
});
