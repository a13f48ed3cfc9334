import { describe, expect, it } from 'vitest';
import {
  describeBoard,
  describeEval,
  describeMove,
  displaySan,
  evalNumber,
  toFrenchLetters,
} from './notation';
import { START_FEN } from './position';

describe('describeMove', () => {
  it.each([
    [START_FEN, 'g1f3', 'Le cavalier g1 va en f3'],
    [START_FEN, 'e2e4', 'Le pion e2 avance en e4'],
    // En passant: the destination is empty, the victim is a pawn.
    ['4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2', 'e5d6', 'Le pion e5 prend le pion en d6'],
    [
      'r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4',
      'h5f7',
      'La dame h5 prend le pion en f7 : échec et mat',
    ],
    [
      '4k2r/6P1/8/8/8/8/8/4K3 w - - 0 1',
      'g7h8q',
      'Le pion g7 prend la tour en h8 et devient une dame avec échec',
    ],
    ['4k3/6P1/8/8/8/8/8/4K3 w - - 0 1', 'g7g8n', 'Le pion g7 avance en g8 et devient un cavalier'],
    [
      '4k3/6P1/8/8/8/8/8/4K3 w - - 0 1',
      'g7g8r',
      'Le pion g7 avance en g8 et devient une tour avec échec',
    ],
    ['4k3/6P1/8/8/8/8/8/4K3 w - - 0 1', 'g7g8b', 'Le pion g7 avance en g8 et devient un fou'],
    ['4k3/8/8/8/8/8/3q4/4K3 w - - 0 1', 'e1d2', 'Le roi e1 prend la dame en d2'],
    ['r3k3/8/8/8/8/8/8/4K3 b q - 0 1', 'e8a8', 'Grand roque'],
    ['4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1', 'e1g1', 'Petit roque'],
    ['5k2/8/8/8/8/8/8/4K2R w K - 0 1', 'e1h1', 'Petit roque avec échec'],
    [START_FEN, 'e2e5', 'e2e5'],
    [START_FEN, 'junk', 'junk'],
    ['not a fen', 'e2e4', 'e2e4'],
  ])('%s %s', (fen, uci, sentence) => {
    expect(describeMove(fen, uci)).toBe(sentence);
  });
});

describe('describeBoard', () => {
  it('lists the start position', () => {
    expect(describeBoard(START_FEN)).toBe(
      'Blancs : roi e1, dame d1, tour a1 h1, fou c1 f1, cavalier b1 g1, pion a2 b2 c2 d2 e2 f2 g2 h2. ' +
        'Noirs : roi e8, dame d8, tour a8 h8, fou c8 f8, cavalier b8 g8, pion a7 b7 c7 d7 e7 f7 g7 h7. ' +
        'Trait aux Blancs.',
    );
  });

  it('skips missing roles and names Black to move', () => {
    expect(describeBoard('8/8/4k3/8/8/2N5/P7/4K2N b - - 0 1')).toBe(
      'Blancs : roi e1, cavalier h1 c3, pion a2. Noirs : roi e6. Trait aux Noirs.',
    );
  });

  it.each(['', 'nonsense', '8/8/8/8/8/8/8/8 w - - 0 1'])('is empty for %j', (fen) => {
    expect(describeBoard(fen)).toBe('');
  });
});

describe('describeEval', () => {
  it.each<[number, number | null, string]>([
    [0, null, 'position équilibrée'],
    [49, null, 'position équilibrée'],
    [-49, null, 'position équilibrée'],
    [50, null, 'léger avantage aux Blancs'],
    [-50, null, 'léger avantage aux Noirs'],
    [149, null, 'léger avantage aux Blancs'],
    [150, null, 'net avantage aux Blancs'],
    [-150, null, 'net avantage aux Noirs'],
    [349, null, 'net avantage aux Blancs'],
    [350, null, 'avantage décisif aux Blancs'],
    [-2000, null, 'avantage décisif aux Noirs'],
    [-9980, -2, 'mat en 2 pour les Noirs'],
    [9990, 1, 'mat en 1 pour les Blancs'],
    [10000, 0, 'échec et mat'],
    [-10000, 0, 'échec et mat'],
  ])('%i with mate %s', (cp, mate, words) => {
    expect(describeEval(cp, mate)).toBe(words);
  });
});

describe('French letters', () => {
  it.each([
    ['Nxe5', 'Cxe5'],
    ['Kxf2', 'Rxf2'],
    ['e8=Q+', 'e8=D+'],
    ['Rxb7', 'Txb7'],
    ['Bb5', 'Fb5'],
    ['O-O-O', 'O-O-O'],
    ['exd5', 'exd5'],
    ['R1e2', 'T1e2'],
  ])('%s is %s', (san, french) => {
    expect(toFrenchLetters(san)).toBe(french);
    expect(displaySan(san, 'fr')).toBe(french);
    expect(displaySan(san, 'en')).toBe(san);
  });
});

describe('evalNumber', () => {
  it.each([
    [130, null, '+1,3'],
    [0, null, '+0,0'],
    [-45, null, '-0,5'],
    [-1250, null, '-12,5'],
    [9960, 4, '#4'],
    [-9980, -2, '#-2'],
  ])('%i cp, mate %s reads %s', (cp, mate, text) => {
    expect(evalNumber(cp, mate)).toBe(text);
  });
});
