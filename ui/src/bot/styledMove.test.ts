import { parseUci, type NormalMove } from 'chessops';
import { describe, expect, it } from 'vitest';
import { strictPosition } from '../chess/position';
import { playstyleById, type Playstyle } from './playstyles';
import { chooseStyledMove, ILLEGAL_SCORE, moveStyleTerms, styleBonus } from './styledMove';

const style = (id: string): Playstyle => playstyleById(id)!;
const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
/** Returns the given values in turn, then 0.5 (no noise). */
const sequence =
  (...values: number[]) =>
  () =>
    values.shift() ?? 0.5;

describe('moveStyleTerms', () => {
  it.each([
    // fen, move, kingAttack, solidity, simplification, tension
    ['knight development', START, 'g1f3', 20, 56, -10, 25],
    [
      'a Black pawn counts its rank from its own side',
      'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1',
      'e7e5',
      40,
      26,
      -10,
      60,
    ],
    ['castling that gives check', '5k2/8/8/8/8/8/8/4K2R w K - 0 1', 'e1g1', 85, 115, -10, 70],
    ['taking the queen', '4k3/8/8/3q4/8/8/3Q4/4K3 w - - 0 1', 'd2d5', 68, 26, 311, -90],
    ['en passant is not a capture', '4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1', 'e5d6', 78, 26, 14, 25],
    ['a promotion adds material', '4k3/P7/8/8/8/8/8/4K3 w - - 0 1', 'a7a8q', 153, 0, -202, 70],
  ])('%s', (_name, fen, uci, kingAttack, solidity, simplification, tension) => {
    const pos = strictPosition(fen);
    expect(moveStyleTerms(pos, parseUci(uci) as NormalMove)).toEqual({
      kingAttack,
      solidity,
      simplification,
      tension,
    });
  });

  it('gives the balanced style no bonus and weighs the chaotic simplification at -1', () => {
    const terms = { kingAttack: 68, solidity: 26, simplification: 311, tension: -90 };
    expect(styleBonus(terms, style('human_balanced'))).toBe(0);
    const chaotic = styleBonus(
      { ...terms, kingAttack: 0, solidity: 0, tension: 0 },
      style('chaotic'),
    );
    expect(chaotic).toBe(-311);
  });
});

describe('chooseStyledMove', () => {
  it('keeps only the candidates inside the Elo window', () => {
    const candidates = [
      { uci: 'e2e4', evalCp: 30 },
      { uci: 'd2d4', evalCp: 2 },
      { uci: 'a2a3', evalCp: 1 },
    ];
    const at3200 = chooseStyledMove(START, candidates, style('human_balanced'), 3200);
    expect(at3200.ranking.map((c) => c.uci).sort()).toEqual(['d2d4', 'e2e4']);
    const at400 = chooseStyledMove(START, candidates, style('human_balanced'), 400);
    expect(at400.ranking).toHaveLength(3);
  });

  it('scores a candidate that does not fit the position at -99999, its SAN being its UCI', () => {
    const result = chooseStyledMove(
      START,
      [
        { uci: 'e2e5', evalCp: 20 },
        { uci: 'P@e4', evalCp: 19 },
        { uci: 'g1f3', evalCp: 10 },
      ],
      style('aggressive'),
      2000,
      sequence(),
    );
    expect(result.uci).toBe('g1f3');
    expect(result.san).toBe('Nf3');
    expect(result.ranking.slice(1)).toEqual([
      { uci: 'e2e5', san: 'e2e5', score: ILLEGAL_SCORE, index: 0 },
      { uci: 'P@e4', san: 'P@e4', score: ILLEGAL_SCORE, index: 1 },
    ]);
  });

  it('keeps the engine order between equal scores', () => {
    const a = { uci: 'd2d4', evalCp: 15 };
    const b = { uci: 'c2c4', evalCp: 15 };
    const balanced = style('human_balanced');
    expect(chooseStyledMove(START, [a, b], balanced, 1400, sequence()).uci).toBe('d2d4');
    expect(chooseStyledMove(START, [b, a], balanced, 1400, sequence()).uci).toBe('c2c4');
  });

  it('lets the noise decide between equal lines, reproducibly for the same random source', () => {
    const lines = [
      { uci: 'd2d4', evalCp: 15 },
      { uci: 'c2c4', evalCp: 15 },
    ];
    // Elo 1400: amplitude 40, so r = 0.1 and 0.9 give -16 and +16.
    const first = chooseStyledMove(
      START,
      lines,
      style('human_balanced'),
      1400,
      sequence(0.1, 0.9, 0),
    );
    const again = chooseStyledMove(
      START,
      lines,
      style('human_balanced'),
      1400,
      sequence(0.1, 0.9, 0),
    );
    expect(first).toEqual(again);
    expect(first.ranking.map((c) => [c.uci, c.score])).toEqual([
      ['c2c4', 16],
      ['d2d4', -16],
    ]);
    expect(first.flavorLine).toBe('Continuons naturellement le développement.');
  });

  it('bends an equal choice towards the style: the grinder trades queens, the chaotic player does not', () => {
    const fen = '3rk3/8/8/3q4/8/8/3Q4/3RK3 w - - 0 1';
    const lines = [
      { uci: 'e1f1', evalCp: 0 },
      { uci: 'd2d5', evalCp: 0 },
    ];
    const pick = (id: string) => chooseStyledMove(fen, lines, style(id), 2000, sequence()).san;
    expect(pick('grinder')).toBe('Qxd5');
    expect(pick('defensive')).toBe('Qxd5');
    expect(pick('chaotic')).toBe('Kf1');
    expect(pick('aggressive')).toBe('Kf1');
  });

  it('at Elo 3200 plays the best line unless the style outweighs a small loss', () => {
    const lines = [
      { uci: 'a2a3', evalCp: 20 },
      { uci: 'g1f3', evalCp: 5 },
    ];
    expect(chooseStyledMove(START, lines, style('human_balanced'), 3200, sequence(1, 0)).uci).toBe(
      'a2a3',
    );
    expect(chooseStyledMove(START, lines, style('positional'), 3200, sequence()).uci).toBe('g1f3');
  });
});
