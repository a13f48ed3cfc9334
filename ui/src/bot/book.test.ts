import { describe, expect, it } from 'vitest';
import { bookCandidates, pickBookMove, type OpeningBook } from './book';
import { PLAYSTYLES } from './playstyles';

const lists = (moves: string) =>
  Object.fromEntries(
    PLAYSTYLES.map((p) => [p.id, bookCandidates(moves ? moves.split(' ') : [], p.id)]),
  );

describe('opening book', () => {
  it('has no balanced move after 1.e4 e5, while every other style has its own list', () => {
    expect(lists('e4 e5')).toEqual({
      human_balanced: [],
      aggressive: ['Nf3', 'f4', 'Nc3'],
      defensive: ['Nf3'],
      tricky: ['f4', 'd4', 'Nf3'],
      positional: ['Nf3'],
      grinder: ['Nf3'],
      chaotic: ['f4', 'd4'],
    });
  });

  it('answers 3.Nxe5 in the Petrov only for the tricky and chaotic styles', () => {
    expect(lists('e4 e5 Nf3 Nf6 Nxe5')).toEqual({
      human_balanced: [],
      aggressive: [],
      defensive: [],
      tricky: ['Nc6'],
      positional: [],
      grinder: [],
      chaotic: ['Nc6'],
    });
  });

  it('keys the first move by the empty text', () => {
    expect(bookCandidates([], 'chaotic')).toEqual(['e4', 'f4']);
    expect(bookCandidates([], 'aggressive')).toEqual(['e4']);
  });

  it('falls back on the balanced list when a style has none of its own', () => {
    const book: OpeningBook = { 'c4 e5': { human_balanced: ['Nc3'], tricky: ['g3'] } };
    expect(bookCandidates(['c4', 'e5'], 'grinder', book)).toEqual(['Nc3']);
    expect(bookCandidates(['c4', 'e5'], 'tricky', book)).toEqual(['g3']);
  });

  it('is never read after more than eight moves', () => {
    const eight = 'Nf3 Nf6 Ng1 Ng8 Nf3 Nf6 Ng1 Ng8';
    const book: OpeningBook = {
      [eight]: { human_balanced: ['e4'] },
      [`${eight} Nf3`]: { human_balanced: ['Nf6'] },
    };
    expect(bookCandidates(eight.split(' '), 'human_balanced', book)).toEqual(['e4']);
    expect(bookCandidates(`${eight} Nf3`.split(' '), 'human_balanced', book)).toEqual([]);
  });

  it('picks uniformly among the list', () => {
    expect(pickBookMove(['e4', 'e5'], 'tricky', () => 0)).toBe('f4');
    expect(pickBookMove(['e4', 'e5'], 'tricky', () => 0.5)).toBe('d4');
    expect(pickBookMove(['e4', 'e5'], 'tricky', () => 0.99)).toBe('Nf3');
    expect(pickBookMove(['e4', 'e5'], 'human_balanced', () => 0)).toBeUndefined();
  });
});
