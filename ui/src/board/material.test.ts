import { describe, expect, it } from 'vitest';
import { countCapturedMaterial, materialLead } from './material';

describe('countCapturedMaterial', () => {
  it.each([
    ['start position', 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1', [], [], 0],
    // 1.e4 d5 2.exd5: White took a pawn.
    [
      'one pawn taken',
      'rnbqkbnr/ppp1pppp/8/3P4/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2',
      ['pawn'],
      [],
      1,
    ],
    // White lost the queen, Black a knight and three pawns.
    [
      'mixed trades',
      'r1bqkbnr/pp3ppp/8/8/8/8/PPPPPPPP/RNB1KBNR w KQkq - 0 1',
      ['knight', 'pawn', 'pawn', 'pawn'],
      ['queen'],
      -3,
    ],
    // Each side lost a rook, White also a bishop and a pawn: lists follow queen, rook, bishop, knight, pawn.
    [
      'order of the list',
      '1nbqkbnr/pppppppp/8/8/8/8/PPPPPPP1/RN1QKBN1 w - - 0 1',
      ['rook'],
      ['rook', 'bishop', 'pawn'],
      -4,
    ],
  ])('%s', (_name, fen, white, black, balance) => {
    const m = countCapturedMaterial(fen);
    expect(m.white).toEqual(white);
    expect(m.black).toEqual(black);
    expect(m.balance).toBe(balance);
  });

  it('a promoted queen shortens the captured list of its role instead of adding one', () => {
    // White has two queens (one promoted) and seven pawns; Black is complete but for the queen.
    const m = countCapturedMaterial('rnb1kbnr/pppppppp/8/8/8/8/PPPPPPP1/RNBQKBNQ w Qkq - 0 1');
    // Black took White's h-pawn (promoted), White took Black's queen.
    expect(m.white).toEqual(['queen']);
    expect(m.black).toEqual(['rook', 'pawn']);
    // White: 2 queens, 1 rook, 7 pawns against Black's 0 queens, 2 rooks, 8 pawns.
    expect(m.balance).toBe(18 + 5 + 7 - (10 + 8));
  });

  it('two promoted queens on one side give no negative counts', () => {
    const m = countCapturedMaterial('4k3/8/8/8/8/8/8/QQQ1K3 w - - 0 1');
    expect(m.black).toEqual([
      'rook',
      'rook',
      'bishop',
      'bishop',
      'knight',
      'knight',
      ...Array(8).fill('pawn'),
    ]);
    expect(m.white).toHaveLength(15);
    expect(m.balance).toBe(27);
  });

  it('unreadable text counts nothing', () => {
    expect(countCapturedMaterial('not a fen')).toEqual({ white: [], black: [], balance: 0 });
  });
});

describe('materialLead', () => {
  it.each([
    [3, 'white', 3],
    [3, 'black', 0],
    [-2, 'black', 2],
    [-2, 'white', 0],
    [0, 'white', 0],
  ] as const)('balance %i for %s shows %i', (balance, side, lead) => {
    expect(materialLead(balance, side)).toBe(lead);
  });
});
