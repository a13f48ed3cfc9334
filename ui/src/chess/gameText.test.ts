import { describe, expect, it } from 'vitest';
import { pastedFen, readGameText, stoppedText, writtenMoves } from './gameText';

describe('readGameText', () => {
  it.each<[string, string, number, string | null]>([
    [
      'two full moves then a French letter',
      '1. e4 e5 2. Nf3 Nc6 3. Fxh7 Nf6',
      4,
      "Coup 3 illisible (Fxh7) : la partie s'arrête là.",
    ],
    [
      'an illegal Black move',
      '1. e4 e5 2. Nf3 Ke6 3. d4',
      3,
      "Coup 2 illisible (Ke6) : la partie s'arrête là.",
    ],
    [
      'comments, glyphs and variations on the way',
      '{début} 1. e4 $1 (1. d4 d5) e5 2. Nf3 ; note\n Ke6 *',
      3,
      "Coup 2 illisible (Ke6) : la partie s'arrête là.",
    ],
    [
      'a position with Black to move, numbered from its FEN',
      '[FEN "4k3/8/8/8/8/8/4P3/4K3 b - - 0 40"]\n\n40... Kd7 41. Kxd7',
      1,
      "Coup 41 illisible (Kxd7) : la partie s'arrête là.",
    ],
    ['a whole game', '1. e4 e5 2. Nf3 1-0', 3, null],
    ['nothing playable', '1. Fxh7', 0, "Coup 1 illisible (Fxh7) : la partie s'arrête là."],
  ])('%s', (_, text, moves, message) => {
    const read = readGameText(text);
    expect(read.moves).toBe(moves);
    expect(read.tree.current.ply).toBe(0);
    expect(read.stopped && stoppedText(read.stopped)).toBe(message);
  });

  it('quotes the moves as written, tags, numbers and result left out', () => {
    expect(
      writtenMoves('[Event "x"]\n\n1.e4 e5 2. Cf3 {c} 2... Cc6 (2... d6) 1/2-1/2 3. a3'),
    ).toEqual(['e4', 'e5', 'Cf3', 'Cc6']);
  });
});

describe('pastedFen', () => {
  it.each<[string, string | null]>([
    [
      '  rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1\n',
      'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1',
    ],
    ['8/8/8/8/8/8/8/8 w - - 0 1', null],
    ['1. e4 e5', null],
    ['[FEN "4k3/8/8/8/8/8/4P3/4K3 b - - 0 40"]\n\n40... Kd7', null],
  ])('%j', (text, fen) => {
    expect(pastedFen(text)).toBe(fen);
  });
});
