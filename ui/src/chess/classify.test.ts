import { describe, expect, it } from 'vitest';
import {
  CLASSIFICATION_STYLES,
  classifyLoss,
  moveAccuracy,
  round1,
  styleFor,
  verdictText,
  type Classification,
} from './classify';

describe('classifyLoss', () => {
  it.each<[number, number, Classification]>([
    [50, 50, 'excellent'],
    [50, 60, 'excellent'], // a gain is no loss
    [52, 50, 'excellent'],
    [52.1, 50, 'good'],
    [55, 50, 'good'],
    [55.1, 50, 'inaccuracy'],
    [60, 50, 'inaccuracy'],
    [60.1, 50, 'mistake'],
    [70, 50, 'mistake'],
    [70.1, 50, 'blunder'],
    [99.6, 0.4, 'blunder'],
  ])('%f → %f is %s', (before, after, classification) => {
    expect(classifyLoss(before, after)).toBe(classification);
  });
});

describe('moveAccuracy', () => {
  it.each([
    [0, 100],
    [2, 91.4],
    [5, 79.8],
    [10, 63.6],
    [20, 40.0],
    [50, 8.5],
    [80, 0],
    [99, 0],
  ])('a loss of %f points gives %f', (loss, accuracy) => {
    expect(moveAccuracy(60 + loss, 60)).toBe(accuracy);
  });

  it('counts a gain as no loss', () => {
    expect(moveAccuracy(40, 70)).toBe(100);
  });

  it('rounds halves up to one decimal', () => {
    expect(round1(40.05)).toBe(40.1);
    expect(round1(63.549)).toBe(63.5);
    expect(round1(1.005 * 10)).toBe(10.1);
  });
});

describe('verdictText', () => {
  const knight = 'Le cavalier g1 va en f3';

  it.each<[Classification, boolean, [number, number | null, number, number | null], string]>([
    [
      'mistake',
      false,
      [60, null, -200, null],
      'On passe de « léger avantage aux Blancs » à « net avantage aux Noirs ». Il fallait jouer : le cavalier g1 va en f3.',
    ],
    [
      'best',
      true,
      [60, null, -200, null],
      'Le meilleur coup de la position. Net avantage aux Noirs.',
    ],
    ['best', false, [20, null, 30, null], 'Excellent coup. Position équilibrée.'],
    ['great', false, [20, null, 30, null], 'Excellent coup. Position équilibrée.'],
    [
      'brilliant',
      true,
      [20, null, 30, null],
      'Le meilleur coup de la position. Position équilibrée.',
    ],
    ['best', true, [9990, 1, 10000, 0], 'Le meilleur coup de la position. Échec et mat.'],
    ['good', false, [9990, 1, 10000, 0], 'Rien de grave. Échec et mat.'],
    ['good', false, [100, null, 60, null], 'Rien de grave. Léger avantage aux Blancs.'],
    [
      'inaccuracy',
      false,
      [100, null, 60, null],
      'On reste sur : léger avantage aux Blancs. Un peu mieux : le cavalier g1 va en f3.',
    ],
    [
      'blunder',
      false,
      [0, null, -9980, -2],
      'On passe de « position équilibrée » à « mat en 2 pour les Noirs ». Il fallait jouer : le cavalier g1 va en f3.',
    ],
    [
      'missed_win',
      false,
      [9970, 3, 500, null],
      'On passe de « mat en 3 pour les Blancs » à « avantage décisif aux Blancs ». Il fallait jouer : le cavalier g1 va en f3.',
    ],
  ])('%s (engine best: %s) %j', (classification, isBest, [cb, mb, ca, ma], text) => {
    expect(verdictText(classification, isBest, knight, cb, mb, ca, ma)).toBe(text);
  });

  it('lowers the first letter of castling sentences too', () => {
    expect(verdictText('mistake', false, 'Petit roque', 0, null, -200, null)).toMatch(
      /Il fallait jouer : petit roque\.$/,
    );
  });
});

describe('classification styles', () => {
  it.each([
    ['brilliant', 'Brillant', '!!'],
    ['great', 'Très bon coup', '!'],
    ['best', 'Meilleur coup', ''],
    ['excellent', 'Excellent', ''],
    ['good', 'Bon coup', ''],
    ['theory', 'Théorie', ''],
    ['inaccuracy', 'Imprécision', '?!'],
    ['mistake', 'Erreur', '?'],
    ['blunder', 'Grosse erreur', '??'],
  ])('%s reads %s with the glyph %j', (classification, label, glyph) => {
    expect(styleFor(classification)).toMatchObject({ key: classification, label, glyph });
  });

  it('draws an unknown class with the good style', () => {
    expect(styleFor('something_new')).toBe(CLASSIFICATION_STYLES.good);
  });

  it('keeps the colours of the five first classes', () => {
    expect(CLASSIFICATION_STYLES.excellent).toMatchObject({
      dot: '#10b981',
      border: 'rgba(5, 150, 105, 0.6)',
      background: 'rgba(2, 44, 34, 0.4)',
    });
    expect(CLASSIFICATION_STYLES.blunder).toMatchObject({
      border: 'rgba(185, 28, 28, 0.7)',
      background: 'rgba(69, 10, 10, 0.5)',
    });
  });
});
