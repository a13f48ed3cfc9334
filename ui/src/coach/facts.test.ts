import { describe, expect, it } from 'vitest';
import { positionFacts } from './facts';

const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';

describe('positionFacts', () => {
  it('gives five facts for the start position, and only the material after move 14', () => {
    expect(positionFacts(START, 'white')).toEqual([
      'Matériel égal.',
      'Pièces du joueur encore à développer : cavalier b1, fou c1, fou f1, cavalier g1.',
      'Le roi du joueur est encore au centre.',
      'Pièces adverses encore à développer : cavalier b8, fou c8, fou f8, cavalier g8.',
      'Le roi adverse est encore au centre.',
    ]);
    expect(positionFacts(START.replace(/ 1$/, ' 15'), 'white')).toEqual(['Matériel égal.']);
  });

  it('counts material from the player’s side', () => {
    const fen = '4k3/8/8/8/8/8/4P3/4K3 w - - 0 30';
    expect(positionFacts(fen, 'white')).toEqual(['Le joueur a 1 point de matériel de plus.']);
    expect(positionFacts(fen, 'black')).toEqual(['Le joueur a 1 point de matériel de moins.']);
  });

  it.each([
    [
      'attacked by a pawn, defended',
      '6k1/8/8/4p3/3R4/2P5/8/6K1 w - - 0 30',
      'Pièce du joueur attaquée par une pièce moins chère : tour d4 (par pion e5).',
    ],
    ['attacked by a queen, defended', '6k1/q7/8/8/3R4/2P5/8/7K w - - 0 30', undefined],
    [
      'attacked by a pawn, undefended',
      '6k1/8/8/4p3/3R4/8/8/6K1 w - - 0 30',
      'Pièce du joueur attaquée et non défendue : tour d4 (par pion e5).',
    ],
    [
      'attacked by a queen, undefended',
      '6k1/q7/8/8/3R4/8/8/7K w - - 0 30',
      'Pièce du joueur attaquée et non défendue : tour d4 (par dame a7).',
    ],
  ])('a rook %s', (_name, fen, sentence) => {
    const about = positionFacts(fen, 'white').filter((f) => f.includes('tour d4'));
    expect(about).toEqual(sentence ? [sentence] : []);
  });

  it('names every attacker of a piece, in square order', () => {
    expect(positionFacts('4k3/8/8/3q4/4P3/2N5/8/4K3 b - - 0 30', 'black')).toEqual([
      'Le joueur a 5 points de matériel de plus.',
      'Pièce du joueur attaquée et non défendue : dame d5 (par cavalier c3 et pion e4).',
    ]);
  });

  it('sees a knight fork on the king and an undefended bishop', () => {
    expect(positionFacts('4k3/8/5N2/7b/8/8/8/4K3 b - - 0 30', 'white')).toEqual([
      'Le roi adverse est en échec.',
      'Matériel égal.',
      'Fourchette du joueur : cavalier f6 attaque fou h5 et roi e8.',
      'Pièce adverse attaquée et non défendue : fou h5 (par cavalier f6).',
    ]);
  });

  it.each([
    ['undefended', 'k7/3p1p2/8/4N3/8/8/8/K7 w - - 0 30'],
    ['defended', '4k3/3p1p2/8/4N3/8/8/8/K7 w - - 0 30'],
  ])('does not call a knight on two %s pawns a fork', (_name, fen) => {
    expect(positionFacts(fen, 'white').filter((f) => f.startsWith('Fourchette'))).toEqual([]);
  });

  it('reports a bishop pinning a knight to its king, and no pin for a bishop giving check', () => {
    const pins = (fen: string) => positionFacts(fen, 'white').filter((f) => f.includes('clouée'));
    expect(pins('4k3/1p6/2n5/1B6/8/8/8/4K3 w - - 0 30')).toEqual([
      'Pièce adverse clouée sur son roi : cavalier c6 (par fou b5).',
    ]);
    expect(positionFacts('4k3/8/p7/1B6/8/8/8/4K3 b - - 0 30', 'white')[0]).toBe(
      'Le roi adverse est en échec.',
    );
    expect(pins('4k3/8/p7/1B6/8/8/8/4K3 b - - 0 30')).toEqual([]);
  });

  it.each([
    ['text that is not FEN', 'bonjour'],
    ['an empty board', '8/8/8/8/8/8/8/8 w - - 0 1'],
    ['two white kings', '4k3/8/8/8/8/8/8/3KK3 w - - 0 1'],
    ['the side not to move in check', '4k3/4R3/8/8/8/8/8/4K3 w - - 0 1'],
    ['a pawn on the last rank', '3Pk3/8/8/8/8/8/8/4K3 w - - 0 1'],
  ])('gives nothing for %s', (_name, fen) => {
    expect(positionFacts(fen, 'white')).toEqual([]);
  });

  it('keeps the first fourteen facts, dropping the other colour’s last groups', () => {
    const facts = positionFacts('4k3/1Qr4p/7p/6r1/1rR3nB/1N3p1P/1r6/4K3 w - - 0 5', 'white');
    expect(facts).toEqual([
      'Le joueur a 5 points de matériel de moins.',
      'Pièce du joueur attaquée et non défendue : cavalier b3 (par tour b2 et tour b4).',
      'Pièce du joueur attaquée et non défendue : tour c4 (par tour b4 et tour c7).',
      'Pièce du joueur attaquée et non défendue : dame b7 (par tour b4 et tour c7).',
      'Fourchette du joueur : tour c4 attaque tour b4 et tour c7.',
      'Fourchette du joueur : dame b7 attaque tour b4 et tour c7.',
      'Le roi du joueur est encore au centre.',
      'Pièce adverse attaquée et non défendue : pion f3 (par dame b7).',
      'Pièce adverse attaquée et non défendue : tour b4 (par tour c4 et dame b7).',
      'Pièce adverse attaquée par une pièce moins chère : cavalier g4 (par pion h3 et tour c4).',
      'Pièce adverse attaquée par une pièce moins chère : tour g5 (par fou h4).',
      'Pièce adverse attaquée et non défendue : tour c7 (par tour c4 et dame b7).',
      'Fourchette adverse : tour b4 attaque cavalier b3 et tour c4 et dame b7.',
      'Fourchette adverse : tour c7 attaque tour c4 et dame b7.',
    ]);
    // The fifteenth fact, the black king still in the centre, is the one cut.
  });
});
