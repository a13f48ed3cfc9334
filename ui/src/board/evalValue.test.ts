import { describe, expect, it } from 'vitest';
import { findEvalValue, NEUTRAL_EVAL, type EvalSources } from './evalValue';

const FEN = 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1';
const OTHER_FEN = 'rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1';

const base: EvalSources = {
  isCheckmate: false,
  isGameOver: false,
  turn: 'black',
  reviewEntry: null,
  live: null,
  shownFen: FEN,
};
const review = { evalCpWhite: -120, mateWhite: null, winPercentWhite: 39 };
const live = { fen: FEN, evalCpWhite: 35, mateWhite: null, winPercentWhite: 53.2 };

describe('findEvalValue', () => {
  it.each<[string, Partial<EvalSources>, unknown]>([
    [
      'White has mated (Black to move)',
      { isCheckmate: true, isGameOver: true, turn: 'black', reviewEntry: review, live },
      { evalCpWhite: 10000, mateWhite: 0, winPercentWhite: 100 },
    ],
    [
      'Black has mated (White to move)',
      { isCheckmate: true, isGameOver: true, turn: 'white', live },
      { evalCpWhite: -10000, mateWhite: 0, winPercentWhite: 0 },
    ],
    [
      'stalemate or bare kings is neutral, whatever the engine says',
      { isGameOver: true, reviewEntry: review, live },
      NEUTRAL_EVAL,
    ],
    ['the review entry wins over live analysis', { reviewEntry: review, live }, review],
    [
      'live analysis of the shown position',
      { live },
      { evalCpWhite: 35, mateWhite: null, winPercentWhite: 53.2 },
    ],
    ['live analysis of another position is ignored', { live: { ...live, fen: OTHER_FEN } }, null],
    ['nothing known keeps the remembered value', {}, null],
  ])('%s', (_name, patch, expected) => {
    expect(findEvalValue({ ...base, ...patch })).toEqual(expected);
  });

  it('returns a plain triple, not the analysis record it came from', () => {
    const found = findEvalValue({ ...base, live: { ...live, lines: [] } as typeof live });
    expect(Object.keys(found ?? {}).sort()).toEqual([
      'evalCpWhite',
      'mateWhite',
      'winPercentWhite',
    ]);
  });
});
