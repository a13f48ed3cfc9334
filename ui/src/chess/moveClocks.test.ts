import { describe, expect, it } from 'vitest';
import { liveTimeControl, moveClocks, moveTime } from './moveClocks';

const PGN =
  '[TimeControl "180+2"]\n\n1. e4 {[%clk 0:03:01]} 1... g5 {[%clk 0:03:00.5]} 2. d4 {[%clk 0:02:59]} ' +
  '2... f6 {[%clk 0:03:01]} 3. Qh5# *';

describe('move clocks', () => {
  it.each([
    ['180+2', [180, 2]],
    ['600', [600, 0]],
    ['1/86400', null],
    ['', null],
    ['60+x', null],
    [undefined, null],
  ])('time control %s', (text, expected) => expect(liveTimeControl(text)).toEqual(expected));

  it('reads each move’s clock and the time it took, increment given back', () => {
    const clocks = moveClocks(PGN);
    expect(clocks.after).toEqual([181, 180.5, 179, 181, null]);
    expect([0, 1, 2, 3, 4].map((i) => moveTime(clocks, i))).toEqual([
      { clockBefore: 180, secondsSpent: 1 },
      { clockBefore: 180, secondsSpent: 1.5 },
      { clockBefore: 181, secondsSpent: 4 },
      { clockBefore: 180.5, secondsSpent: 1.5 },
      null,
    ]);
  });

  it('without a live time control no move has a time', () => {
    const clocks = moveClocks(PGN.replace('180+2', '1/86400'));
    expect(moveTime(clocks, 3)).toBeNull();
  });
});
