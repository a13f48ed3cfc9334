import { describe, expect, it } from 'vitest';
import type { PositionAnalysis } from '../chess/engine';
import type { ReviewPly } from '../chess/review';
import { analysisShapes } from './analysisShapes';

const FEN = 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1';
const live = { fen: FEN, lines: [{ bestUci: 'c7c5' }] } as PositionAnalysis;
type Situation = Parameters<typeof analysisShapes>[0];
const base: Situation = {
  previewEntry: null,
  hasReview: false,
  showEngineArrows: true,
  live,
  fen: FEN,
  ply: 1,
};

describe('analysisShapes', () => {
  it.each<[string, Partial<Situation>, unknown]>([
    ['engine arrow in free analysis', {}, [{ orig: 'c7', dest: 'c5', brush: 'green' }]],
    ['none at the root', { ply: 0 }, []],
    ['none with a review', { hasReview: true }, []],
    ['none when arrows are off', { showEngineArrows: false }, []],
    ['none for an analysis of another position', { fen: 'other' }, []],
    ['none without lines', { live: { ...live, lines: [] } }, []],
    [
      "the annotator's arrow and circle, with the engine's arrow",
      {
        annotated: [
          { orig: 'g1', dest: 'f3', brush: 'green' },
          { orig: 'd4', brush: 'red' },
        ],
      },
      [
        { orig: 'g1', dest: 'f3', brush: 'green' },
        { orig: 'd4', brush: 'red' },
        { orig: 'c7', dest: 'c5', brush: 'green' },
      ],
    ],
    [
      "the annotator's circle over a review",
      { hasReview: true, annotated: [{ orig: 'd4', brush: 'blue' }] },
      [{ orig: 'd4', brush: 'blue' }],
    ],
    [
      'played and better move while previewing',
      { hasReview: true, previewEntry: { uci: 'g1f3', bestUci: 'd2d4' } as ReviewPly },
      [
        { orig: 'g1', dest: 'f3', brush: 'red' },
        { orig: 'd2', dest: 'd4', brush: 'green' },
      ],
    ],
  ])('%s', (_name, patch, shapes) => {
    expect(analysisShapes({ ...base, ...patch })).toEqual(shapes);
  });
});
