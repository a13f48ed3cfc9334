import { describe, expect, it } from 'vitest';
import { findFalseClaims } from './claims';

const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
const AFTER_E4 = 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1';

describe('findFalseClaims', () => {
  it.each([
    ['Le fou blanc en c4 vise f7.', ['fou c4']],
    ['Les pions noirs en d5 tiennent.', ['pion d5']],
    ['Un retour en d5 serait faible.', []],
    ['La Dame Blanche sur H5 attaque.', ['dame h5']],
    ['Ton cavalier f3 et ton cavalier g1 dorment.', ['cavalier f3']],
    ['Le roi vers f1, puis le roi vers f1.', ['roi f1']],
    ['Les tours de a1 et h1 restent chez elles.', []],
    ['Le fou c1 et la tour à h1 sont en place.', []],
    ['Le pion e4 est au centre.', []],
  ])('in %j finds %j', (answer, claims) => {
    expect(findFalseClaims(answer, AFTER_E4, [])).toEqual(claims);
  });

  it('accepts a move of the evidence and its piece on either square, and nothing else', () => {
    const evidence = [{ fenBefore: START, uci: 'e2e4' }];
    expect(
      findFalseClaims('Après e2-e4, le pion e2 a quitté sa case.', AFTER_E4, evidence),
    ).toEqual([]);
    expect(findFalseClaims('Il fallait e2-e4.', AFTER_E4, [])).toEqual(['e2-e4']);
    expect(findFalseClaims('Joue d2 – d4 ou g1-f3.', AFTER_E4, evidence)).toEqual([
      'd2 – d4',
      'g1-f3',
    ]);
  });

  it('lists piece claims before move claims, each once', () => {
    const answer = 'Joue b1-d2 : le fou en g5 et encore b1-d2, puis la dame de d3.';
    expect(findFalseClaims(answer, AFTER_E4, [])).toEqual(['fou g5', 'dame d3', 'b1-d2']);
  });

  it('ignores evidence whose position has no piece on the origin square', () => {
    const evidence = [{ fenBefore: AFTER_E4, uci: 'e2e4' }];
    expect(findFalseClaims('Le coup e2-e4.', AFTER_E4, evidence)).toEqual(['e2-e4']);
  });

  it('never finds a false claim in a position it cannot read', () => {
    expect(findFalseClaims('Le fou en c4 et e2-e4.', 'pas une position', [])).toEqual([]);
  });
});
