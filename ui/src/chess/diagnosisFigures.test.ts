// The diagnosis figures on games worked out by hand (data/vectors/diagnosis-figures.json, also
// counted by the companion server's test), then the rules one at a time.
import { describe, expect, it } from 'vitest';
import vectors from '@data/vectors/diagnosis-figures.json';
import {
  diagnosisFigures,
  phaseOf,
  successPct,
  type JudgedGame,
  type JudgedMove,
} from './diagnosisFigures';
import { frenchNumber } from './diagnosisTexts';

const games = vectors.games as JudgedGame[];

const move = (over: Partial<JudgedMove>): JudgedMove => ({
  moveNumber: 5,
  san: 'Nf3',
  fenBefore: '8/8/8/8/8/8/8/8 w - - 0 5',
  bestUci: 'g1f3',
  accuracy: 100,
  classification: 'best',
  chanceLoss: 0,
  evalDropPawns: 0,
  ...over,
});

const game = (over: Partial<JudgedGame>): JudgedGame => ({
  label: 'partie',
  playerColor: 'white',
  result: 'win',
  opening: null,
  moves: [],
  ...over,
});

describe('diagnosis figures of the shared games', () => {
  const got = diagnosisFigures(games);
  it.each(Object.keys(vectors.expected))('%s', (key) => {
    expect(got[key as keyof typeof got]).toEqual(
      vectors.expected[key as keyof typeof vectors.expected],
    );
  });
});

describe('diagnosis rules', () => {
  it.each([
    [1, 'opening'],
    [10, 'opening'],
    [11, 'middlegame'],
    [26, 'middlegame'],
    [27, 'endgame'],
  ] as const)('move %i is in the %s', (n, phase) => expect(phaseOf(n)).toBe(phase));

  it.each([
    [1, 0, 3, 33.3],
    [0, 1, 2, 25],
    [2, 1, 3, 83.3],
    [0, 0, 0, 0],
  ])('%i wins and %i draws out of %i score %f %%', (w, d, n, pct) =>
    expect(successPct(w, d, n)).toBe(pct),
  );

  it.each([
    [63.9, '63,9'],
    [50, '50'],
    [0.4, '0,4'],
  ])('%f is written %s', (v, text) => expect(frenchNumber(v)).toBe(text));

  it('an empty diagnosis has full accuracy, no text and no opening', () => {
    const f = diagnosisFigures([]);
    expect(f.overallAccuracy).toBe(100);
    expect(f.overallWinRatePct).toBe(0);
    expect(f.trainingPriorities).toEqual([]);
    expect(f.coachSynthesis).toBe('');
  });

  it('openings played once count when no opening was repeated', () => {
    const f = diagnosisFigures([
      game({ result: 'win', opening: { eco: 'C20', name: 'Début Ouvert' } }),
      game({ result: 'loss', opening: { eco: 'B00', name: 'Pion Roi' } }),
    ]);
    expect(f.bestOpenings.map((o) => o.eco)).toEqual(['C20']);
    expect(f.weakestOpenings.map((o) => o.eco)).toEqual(['B00']);
  });

  it('keeps the five worst blunders, worst chance lost first, then material', () => {
    const blunders = [10, 50, 30, 30, 20, 40].map((loss, k) =>
      move({ classification: 'blunder', chanceLoss: loss, evalDropPawns: k, san: `m${k}` }),
    );
    const f = diagnosisFigures([game({ moves: blunders })]);
    expect(f.totalBlunders).toBe(6);
    expect(f.criticalBlunders.map((b) => b.playedSan)).toEqual(['m1', 'm5', 'm3', 'm2', 'm4']);
  });

  it('time figures need both clock readings', () => {
    const f = diagnosisFigures([
      game({
        moves: [
          move({ classification: 'blunder', secondsSpent: 1, clockBefore: null }),
          move({ classification: 'blunder', secondsSpent: 2.5, clockBefore: 61 }),
          move({ classification: 'blunder', secondsSpent: 2.4, clockBefore: 60.5 }),
          move({ classification: 'mistake', secondsSpent: 1, clockBefore: 10 }),
          move({ classification: 'blunder', secondsSpent: 5, clockBefore: 19.9 }),
        ],
      }),
    ]);
    expect(f.timeManagement).toEqual({ impulsiveBlunders: 1, timeTroubleBlunders: 1 });
  });
});
