import { describe, expect, it } from 'vitest';
import { freeText, graphPly, NO_MOVE_TEXT } from './reviewRules';

const EVAL = { evalCpWhite: -400, mateWhite: null, winPercentWhite: 19 };
const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';

describe('freeText', () => {
  it.each<[string, Parameters<typeof freeText>[0], string]>([
    [
      'the exercise prompt at its root',
      { practiceText: 'Partie 1, coup 3.', ply: 0, move: null, shownEval: EVAL },
      'Partie 1, coup 3.',
    ],
    [
      'the move and the evaluation once a move is played',
      {
        practiceText: 'Partie 1, coup 3.',
        ply: 1,
        move: { fenBefore: START, uci: 'g1f3' },
        shownEval: EVAL,
      },
      'Le cavalier g1 va en f3. Évaluation : avantage décisif aux Noirs.',
    ],
    [
      'the invitation without a move',
      { practiceText: null, ply: 0, move: null, shownEval: EVAL },
      NO_MOVE_TEXT,
    ],
  ])('gives %s', (_name, situation, text) => {
    expect(freeText(situation)).toBe(text);
  });
});

describe('graphPly', () => {
  it.each([
    [0, 30, 0],
    [1, 30, 30],
    [-0.2, 30, 0],
    [1.4, 30, 30],
    [0.5, 5, 3],
    [0.49, 5, 2],
    [NaN, 5, 0],
  ])('fraction %f of %i plies is ply %i', (f, c, ply) => {
    expect(graphPly(f, c)).toBe(ply);
  });
});
