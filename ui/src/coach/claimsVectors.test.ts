// Writes or checks data/vectors/claims.json: the claims an answer makes that the position and
// its evidence moves do not support, which server/coach/claims.cpp must find alike
// (server/tests/coach_test.cpp). After a change to the claim check:
//   cd ui && PF_WRITE_TWIN_VECTORS=1 npx vitest run src/coach/claimsVectors.test.ts
import { describe, expect, it } from 'vitest';
import { writeOrRead } from '../testing/vectorFile';
import { findFalseClaims, type MoveEvidence } from './claims';

const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
const ITALIAN = 'r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3';
const PROMOTION = '8/1P4k1/8/8/8/8/5K2/8 w - - 0 1';
const CASTLE = 'r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1';

const e2e4: MoveEvidence = { fenBefore: START, uci: 'e2e4' };
const g1f3: MoveEvidence = { fenBefore: START, uci: 'g1f3' };

// [name, answer, fen, evidence]
const CASES: readonly [string, string, string, MoveEvidence[]][] = [
  ['a piece where it stands', 'Le fou blanc en c4 vise f7.', ITALIAN, []],
  ['a piece that is not there', 'Ta dame en d5 est forte.', ITALIAN, []],
  ['feminine colour and "sur"', 'La tour blanche sur h1 et la dame noire de d8.', ITALIAN, []],
  ['plural nouns', 'Les cavaliers en c3 et les pions en e4.', START, []],
  ['capitals and "À"', 'CAVALIER À F3 puis FOU VERS B5.', START, [g1f3]],
  ['no-break spaces', 'Le cavalier\u00a0f3 et la tour\u202fa8.', START, []],
  ['other Unicode spaces', 'La dame\u2009d4 et le roi\u2003e2.', START, []],
  ['a tab and a line feed', 'Le roi\te1, la dame\nd8 et le fou\n\nc4.', START, []],
  ['"retour" is not a rook', 'Un retour en d5 et un contour en h4.', START, []],
  ['a move that is evidence', 'Joue e2-e4 puis g1–f3.', START, [e2e4, g1f3]],
  ['a move that is not', 'Joue d2-d4 ou e2 - e4, puis b1–c3.', START, [e2e4]],
  ['a move named twice', 'd2-d4, encore d2-d4 et la dame en d5, la dame en d5.', START, []],
  ['evidence of the piece that moved', 'Le cavalier en f3 vient de g1.', START, [g1f3]],
  [
    'promotion evidence',
    'Le pion en b8 devient dame ; b7-b8.',
    PROMOTION,
    [{ fenBefore: PROMOTION, uci: 'b7b8q' }],
  ],
  [
    'castling as the king takes the rook',
    'Le roi en h1 ou e1-h1, la tour en f1.',
    CASTLE,
    [{ fenBefore: CASTLE, uci: 'e1h1' }],
  ],
  [
    'castling as the king steps two',
    'Le roi en g1 après e1-g1.',
    CASTLE,
    [{ fenBefore: CASTLE, uci: 'e1g1' }],
  ],
  [
    'evidence that does not read',
    'Le cavalier en f3 et e2-e4.',
    START,
    [
      { fenBefore: 'pas un fen', uci: 'g1f3' },
      { fenBefore: START, uci: 'zz' },
    ],
  ],
  [
    'evidence from an empty square',
    'La tour en e4 et e3-e4.',
    START,
    [{ fenBefore: START, uci: 'e3e4' }],
  ],
  ['a position that does not read', 'La dame en h5.', 'pas un fen', []],
  ['squares glued to letters', 'Le foue4 et le fou e4x, fou e45.', START, []],
  ['accented letters around', 'éfou d4, le fou d5é et la tour a1.', START, []],
  ['nothing to check', 'Joue calmement et développe tes pièces.', START, []],
];

function build() {
  return CASES.map(([name, answer, fen, evidence]) => ({
    name,
    answer,
    fen,
    evidence,
    claims: findFalseClaims(answer, fen, evidence),
  }));
}

describe('the shared claim-check vectors', () => {
  it('are what the interface finds today', () => {
    const { committed, current } = writeOrRead('claims.json', build());
    expect(committed).toBe(current);
  });

  it('have cases with claims and cases without', () => {
    const vectors = build();
    expect(vectors.filter((v) => v.claims.length > 0).length).toBeGreaterThan(8);
    expect(vectors.filter((v) => v.claims.length === 0).length).toBeGreaterThan(3);
  });
});
