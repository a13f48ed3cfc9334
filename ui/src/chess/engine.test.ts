import { describe, expect, it } from 'vitest';
import {
  buildPositionAnalysis,
  commandAnalyzer,
  parseEngineOutput,
  pvToSan,
  winPercent,
  type Analyzer,
  type EngineLineSet,
} from './engine';
import captured from './fixtures/stockfish-15.1-output.json';
import { START_FEN } from './position';

const BLACK_FEN = 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1';
const info = (fields: string, pv = 'e2e4 e7e5') => `info ${fields} nodes 5000 pv ${pv}`;

describe('parseEngineOutput', () => {
  it.each<[string, string, string[], object[]]>([
    [
      'a mate against the side to move, seen from White',
      BLACK_FEN,
      [info('depth 12 seldepth 18 multipv 2 score mate -3', 'g8f6 e4e5')],
      [{ multipv: 2, mateWhite: 3, evalCpWhite: 9970 }],
    ],
    [
      'a mate for White to move',
      START_FEN,
      [info('depth 5 score mate 2')],
      [{ multipv: 1, mateWhite: 2, evalCpWhite: 9980 }],
    ],
    [
      'a mate for Black to move',
      BLACK_FEN,
      [info('depth 5 score mate 1', 'd8h4')],
      [{ mateWhite: -1, evalCpWhite: -9990 }],
    ],
    [
      'centipawns, White to move',
      START_FEN,
      [info('depth 9 score cp -45')],
      [{ evalCpWhite: -45, mateWhite: null }],
    ],
    [
      'centipawns, Black to move',
      BLACK_FEN,
      [info('depth 9 score cp -45', 'e7e5')],
      [{ evalCpWhite: 45 }],
    ],
    [
      'ranks 1 and 3 only, sorted',
      START_FEN,
      [info('depth 9 multipv 3 score cp 10', 'd2d4'), info('depth 9 multipv 1 score cp 30')],
      [
        { multipv: 1, bestUci: 'e2e4' },
        { multipv: 3, bestUci: 'd2d4' },
      ],
    ],
    [
      'the later line of equal depth',
      START_FEN,
      [info('depth 9 score cp 10', 'd2d4'), info('depth 9 score cp 30', 'c2c4')],
      [{ evalCpWhite: 30, bestUci: 'c2c4' }],
    ],
    [
      'the deeper earlier line over a shallower later one',
      START_FEN,
      [info('depth 10 score cp 10', 'd2d4'), info('depth 9 score cp 30', 'c2c4')],
      [{ evalCpWhite: 10, bestUci: 'd2d4' }],
    ],
    [
      'a bound marker after the score, read like any score',
      START_FEN,
      [info('depth 10 seldepth 12 multipv 1 score cp 21 upperbound', 'g1f3')],
      [{ evalCpWhite: 21, bestSan: 'Nf3' }],
    ],
    [
      'castling written as a two-square king move',
      'r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1',
      [info('depth 3 score cp 0', 'e1g1 e8c8')],
      [{ bestUci: 'e1g1', bestSan: 'O-O', pvSan: ['O-O', 'O-O-O'] }],
    ],
    [
      'an illegal first move: UCI as the best SAN',
      START_FEN,
      [info('depth 3 score cp 0', 'e2e5 e7e5')],
      [{ bestUci: 'e2e5', bestSan: 'e2e5', pvSan: [], pvUci: ['e2e5', 'e7e5'] }],
    ],
  ])('%s', (_name, fen, output, expected) => {
    const set = parseEngineOutput(fen, output);
    expect(set.lines).toHaveLength(expected.length);
    expected.forEach((line, i) => expect(set.lines[i]).toMatchObject(line));
  });

  it.each([
    ['no depth ("seldepth" is not one)', 'info seldepth 20 multipv 1 score cp 10 pv e2e4'],
    ['no score', 'info depth 10 multipv 1 nodes 10 pv e2e4'],
    ['no moves after pv', 'info depth 10 score cp 10 pv   '],
    ['no pv', 'info depth 0 score mate 0'],
    ['a current-move report', 'info depth 21 currmove a1d1 currmovenumber 42'],
    ['an engine message', 'info string NNUE evaluation using nn-ad9b42354671.nnue enabled'],
    ['the best move', 'bestmove e2e4 ponder e7e5'],
    ['a line not starting with info', 'xinfo depth 10 score cp 10 pv e2e4'],
  ])('ignores a line with %s', (_name, line) => {
    expect(parseEngineOutput(START_FEN, [line]).lines).toEqual([]);
  });

  it('keeps six moves of a long pv, and SAN only up to the first illegal move', () => {
    const nine = 'e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1';
    const [long] = parseEngineOutput(START_FEN, [info('depth 9 score cp 30', nine)]).lines;
    expect(long.pvUci).toEqual(nine.split(' ').slice(0, 6));
    expect(long.pvSan).toEqual(['e4', 'e5', 'Nf3', 'Nc6', 'Bb5', 'a6']);

    const broken = 'e2e4 e7e5 e1e3 b8c6 f1b5 a7a6 b5a4';
    const [cut] = parseEngineOutput(START_FEN, [info('depth 9 score cp 30', broken)]).lines;
    expect(cut.pvUci).toHaveLength(6);
    expect(cut.pvSan).toEqual(['e4', 'e5']);
  });

  it('never reports a negative zero', () => {
    const [line] = parseEngineOutput(BLACK_FEN, [info('depth 9 score cp 0', 'e7e5')]).lines;
    expect(Object.is(line.evalCpWhite, 0)).toBe(true);
  });

  it('fails on an unplayable FEN only when there is a line to convert', () => {
    const empty = '8/8/8/8/8/8/8/8 w - - 0 1';
    expect(parseEngineOutput(empty, ['bestmove (none)'])).toEqual({ turn: 'white', lines: [] });
    expect(() => parseEngineOutput(empty, [info('depth 1 score cp 0')])).toThrow(
      'Position illégale',
    );
  });

  describe('on real Stockfish 15.1 output', () => {
    it.each([
      ['checkmated', 'white'],
      ['stalemate', 'black'],
    ] as const)('%s side: no line', (name, turn) => {
      const { fen, lines } = captured[name];
      expect(parseEngineOutput(fen, lines)).toEqual({ turn, lines: [] });
    });

    it('six lines cut by the time limit at different depths', () => {
      const { fen, lines } = captured.timeCutSixLines;
      const set = parseEngineOutput(fen, lines);
      expect(set.lines.map((l) => [l.multipv, l.evalCpWhite, l.bestUci])).toEqual([
        [1, 543, 'e4e5'],
        [2, 407, 'f4f5'],
        [3, 389, 'a2a3'],
        [4, 385, 'b3e6'],
        [5, 382, 'd4e6'],
        [6, 353, 'h1e1'],
      ]);
      for (const line of set.lines) {
        expect(line.pvUci).toHaveLength(6);
        expect(line.pvSan).toHaveLength(6);
      }
      expect(set.lines[0].pvSan).toEqual(['e5', 'Ne4', 'Nxe4', 'Bxe4', 'exd6', 'Bxd6']);
    });

    it('a long single-line search with bound markers', () => {
      const { fen, lines } = captured.boundsOneLine;
      expect(parseEngineOutput(fen, lines).lines).toEqual([
        {
          multipv: 1,
          depth: 22,
          evalCpWhite: 18,
          mateWhite: null,
          bestUci: 'c2e2',
          bestSan: 'Qe2',
          pvUci: ['c2e2', 'f6e8', 'd3b1', 'e8d6', 'e3e4', 'd5e4'],
          pvSan: ['Qe2', 'Ne8', 'Bb1', 'Nd6', 'e4', 'dxe4'],
        },
      ]);
    });
  });
});

describe('pvToSan', () => {
  it('writes check and mate signs and stops at an unreadable move', () => {
    expect(pvToSan(START_FEN, ['f2f3', 'e7e5', 'g2g4', 'd8h4'])).toEqual([
      'f3',
      'e5',
      'g4',
      'Qh4#',
    ]);
    expect(pvToSan(START_FEN, ['e2e4', 'zz', 'e7e5'])).toEqual(['e4']);
    expect(pvToSan(START_FEN, [])).toEqual([]);
  });
});

describe('winPercent', () => {
  it.each([
    [0, 50],
    [100, 59.1],
    [-100, 40.9],
    [300, 75.11],
    [1000, 97.54],
    [1500, 99.6],
    [-1500, 0.4],
  ])('%i cp gives about %f', (cp, percent) => {
    expect(winPercent(cp)).toBeCloseTo(percent, 2);
  });

  it('caps every score from 1500 on, mates included', () => {
    expect(winPercent(9990)).toBe(winPercent(1500));
    expect(winPercent(-9990)).toBe(winPercent(-1500));
    expect(winPercent(1499)).toBeLessThan(winPercent(1500));
  });
});

describe('buildPositionAnalysis', () => {
  const fixed =
    (set: EngineLineSet): Analyzer =>
    async () =>
      set;

  it('takes the first line and names the opening from the moves', async () => {
    const set = parseEngineOutput(BLACK_FEN, [
      info('depth 13 multipv 1 score cp -30', 'c7c5 g1f3'),
      info('depth 13 multipv 2 score cp -40', 'e7e5'),
    ]);
    const calls: unknown[] = [];
    const analyzer: Analyzer = async (...args) => (calls.push(args), set);
    const analysis = await buildPositionAnalysis(analyzer, {
      fen: BLACK_FEN,
      depth: 13,
      multipv: 3,
      movesSan: ['e4'],
    });
    expect(calls).toEqual([[BLACK_FEN, 13, 3]]);
    expect(analysis).toMatchObject({
      fen: BLACK_FEN,
      turn: 'black',
      evalCpWhite: 30,
      mateWhite: null,
      opening: { eco: 'B00', name: 'Ouverture du Pion Roi' },
    });
    expect(analysis.winPercentWhite).toBeCloseTo(winPercent(30), 10);
    expect(analysis.lines).toBe(set.lines);
  });

  it('is neutral without a line, and has no opening without moves', async () => {
    const analysis = await buildPositionAnalysis(fixed({ turn: 'white', lines: [] }), {
      fen: captured.checkmated.fen,
      depth: 13,
      multipv: 3,
    });
    expect(analysis).toEqual({
      fen: captured.checkmated.fen,
      turn: 'white',
      evalCpWhite: 0,
      mateWhite: null,
      winPercentWhite: 50,
      opening: null,
      lines: [],
    });
  });
});

describe('commandAnalyzer', () => {
  it('asks engine_analyze with the arguments and parses its lines for the same FEN', async () => {
    const seen: unknown[] = [];
    const analyzer = commandAnalyzer(async (name, args) => {
      seen.push([name, args]);
      return [info('depth 8 score cp 25', 'e7e5'), 'bestmove e7e5'];
    });
    const set = await analyzer(BLACK_FEN, 8, 1);
    expect(seen).toEqual([['engine_analyze', { fen: BLACK_FEN, depth: 8, multipv: 1 }]]);
    expect(set.turn).toBe('black');
    expect(set.lines[0]).toMatchObject({ evalCpWhite: -25, bestSan: 'e5' });
  });

  it('passes the host’s failure on, and refuses a reply that is not a list', async () => {
    await expect(
      commandAnalyzer(() => Promise.reject(new Error('Stockfish s’est arrêté')))(START_FEN, 8, 1),
    ).rejects.toThrow('Stockfish s’est arrêté');
    await expect(commandAnalyzer(async () => null)(START_FEN, 8, 1)).rejects.toThrow();
  });
});
