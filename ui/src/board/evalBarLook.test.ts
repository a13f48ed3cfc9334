import { describe, expect, it } from 'vitest';
import { evalBarLook } from './evalBarLook';

const cp = (evalCpWhite: number, winPercentWhite: number) => ({
  evalCpWhite,
  mateWhite: null,
  winPercentWhite,
});
const mate = (evalCpWhite: number, mateWhite: number) => ({
  evalCpWhite,
  mateWhite,
  winPercentWhite: evalCpWhite > 0 ? 99.6 : 0.4,
});

describe('evalBarLook', () => {
  it.each([
    ['small White edge', cp(30, 52.8), 52.8, '+0.3'],
    ['level', cp(0, 50), 50, '+0.0'],
    ['Black better', cp(-150, 36.5), 36.5, '-1.5'],
    ['crushing White edge is clamped', cp(1400, 99.4), 97, '+14.0'],
    ['crushing Black edge is clamped', cp(-1400, 0.6), 3, '-14.0'],
    ['White mates in 3: full bar', mate(9970, 3), 100, 'M3'],
    ['Black mates in 2: empty bar', mate(-9980, -2), 0, 'M2'],
    ['White has mated', { evalCpWhite: 10000, mateWhite: 0, winPercentWhite: 100 }, 100, '#'],
    ['Black has mated', { evalCpWhite: -10000, mateWhite: 0, winPercentWhite: 0 }, 0, '#'],
  ])('%s', (_name, e, share, label) => {
    const look = evalBarLook(e, 'white');
    expect(look.whiteShare).toBe(share);
    expect(look.label).toBe(label);
    expect(look.title).toBe(`Évaluation Stockfish : ${label}`);
  });

  it.each([
    // [score, orientation, label at bottom, label on the light part]
    [40, 'white', true, true],
    [-40, 'white', false, false],
    [40, 'black', false, true],
    [-40, 'black', true, false],
    [0, 'black', false, true],
  ] as const)(
    'score %i seen from %s: bottom=%s, on light=%s',
    (score, orientation, bottom, light) => {
      const look = evalBarLook(cp(score, 50), orientation);
      expect(look.labelAtBottom).toBe(bottom);
      expect(look.labelOnLight).toBe(light);
    },
  );
});
