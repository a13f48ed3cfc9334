import { describe, expect, it } from 'vitest';
import { readComments } from './pgnComments';

describe('readComments', () => {
  it.each([
    ['words only', ['Le centre.'], { text: 'Le centre.', shapes: [] }],
    [
      'clock and evaluation, later ones winning',
      ['[%eval 0.32] [%clk 0:03:00]', '[%clk 0:02:58.5] Vite.'],
      { text: 'Vite.', shapes: [], clock: 178.5, evalCp: 32 },
    ],
    ['a mate', ['[%eval #-3]'], { text: '', shapes: [], mate: -3 }],
    [
      'arrows and circles',
      ['[%csl Gd4,Rd5][%cal Ye2e4] Les cases clés.'],
      {
        text: 'Les cases clés.',
        shapes: [
          { orig: 'd4', brush: 'green' },
          { orig: 'd5', brush: 'red' },
          { orig: 'e2', dest: 'e4', brush: 'yellow' },
        ],
      },
    ],
    [
      'commands of other tools hidden',
      ['[%emt 0:00:05] [%foo bar] Bien.'],
      { text: 'Bien.', shapes: [] },
    ],
  ])('%s', (_name, comments, data) => {
    expect(readComments(comments)).toEqual(data);
  });
});
