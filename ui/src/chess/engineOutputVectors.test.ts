// Writes or checks data/vectors/engine-output.json: the ranked lines read from an engine's raw
// "info" output, which server/analysis/engine_output.cpp must read alike
// (server/tests/engine_output_test.cpp). After a change to the reading:
//   cd ui && PF_WRITE_TWIN_VECTORS=1 npx vitest run src/chess/engineOutputVectors.test.ts
import { describe, expect, it } from 'vitest';
import { writeOrRead } from '../testing/vectorFile';
import { parseEngineOutput } from './engine';

const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
const BLACK = 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1';
const MATE_IN_ONE = '6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1';

// [name, fen, output]
const CASES: readonly [string, string, string[]][] = [
  [
    'two ranks, deepest kept',
    START,
    [
      'info depth 1 seldepth 1 multipv 1 score cp 20 nodes 20 pv e2e4',
      'info depth 1 seldepth 1 multipv 2 score cp 10 nodes 40 pv d2d4',
      'info depth 2 seldepth 2 multipv 1 score cp 35 nodes 90 pv e2e4 e7e5',
      'info depth 2 seldepth 2 multipv 2 score cp 15 nodes 120 pv d2d4 d7d5',
      'bestmove e2e4 ponder e7e5',
    ],
  ],
  [
    'Black to move is turned to White',
    BLACK,
    ['info depth 8 multipv 1 score cp 30 pv c7c5 g1f3', 'bestmove c7c5'],
  ],
  [
    'mates both ways',
    MATE_IN_ONE,
    [
      'info depth 5 multipv 1 score mate 1 pv a1a8',
      'info depth 5 multipv 2 score mate -3 pv g1f1',
      'info depth 5 multipv 3 score mate 0 pv g1h1',
    ],
  ],
  [
    'mated Black side',
    BLACK,
    ['info depth 3 score mate -2 pv g7g5', 'info depth 3 multipv 2 score mate 4 pv f7f6'],
  ],
  [
    'a later line of equal depth wins, a shallower one does not',
    START,
    [
      'info depth 7 multipv 1 score cp 11 pv e2e4',
      'info depth 7 multipv 1 score cp 13 pv d2d4',
      'info depth 6 multipv 1 score cp 90 pv a2a3',
    ],
  ],
  [
    'bounds, hashfull and currmove lines',
    START,
    [
      'info depth 9 currmove e2e4 currmovenumber 1',
      'info depth 9 seldepth 12 multipv 1 score cp 25 lowerbound nodes 1000 nps 5000 hashfull 3 tbhits 0 time 20 pv e2e4 e7e5 g1f3',
      'info string NNUE evaluation using nn.nnue',
      'info depth 10 seldepth 12 multipv 1 score cp 22 upperbound wdl 40 920 40 pv e2e4 c7c5',
    ],
  ],
  [
    'move text never passes for a field',
    START,
    ['info depth 4 score cp 5 pv e2e4 depth 99 score cp 900'],
  ],
  [
    'lines without depth, score or moves are skipped',
    START,
    [
      'info multipv 1 score cp 10 pv e2e4',
      'info depth 3 multipv 1 pv e2e4',
      'info depth 3 multipv 1 score cp 10 pv',
      'info depth 3 multipv 1 score cp 10 pv    ',
      'info depth x score cp 10 pv e2e4',
      'info depth 3 score cp ten pv e2e4',
      'info depth 3 score wdl 10 pv e2e4',
      'infodepth 3 score cp 10 pv e2e4',
      'bestmove (none)',
    ],
  ],
  ['a missing rank counts as the first', START, ['info depth 2 score cp -40 pv g2g4']],
  [
    'long variations are cut at six moves',
    START,
    ['info depth 12 multipv 1 score cp 30 pv e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6'],
  ],
  [
    'an unplayable variation keeps its UCI text',
    START,
    [
      'info depth 6 multipv 1 score cp 0 pv e2e5 e7e5',
      'info depth 6 multipv 2 score cp -5 pv g1f3 g1f3',
    ],
  ],
  [
    'tabs and repeated spaces',
    START,
    ['info  depth\t5   multipv 1 score\tcp   17 pv   e2e4\t e7e5  '],
  ],
  [
    'signs and leading zeros',
    START,
    ['info depth 05 multipv 01 score cp -007 pv e2e4', 'info depth 5 multipv 2 score cp 0 pv d2d4'],
  ],
  [
    'a later valid depth field after a bad one',
    START,
    ['info depth x depth 4 score cp 10 pv e2e4'],
  ],
  [
    'signed depth and rank, a plus sign on the score',
    START,
    [
      'info depth -3 score cp 10 pv e2e4',
      'info depth 3 score cp +12 pv e2e4',
      'info depth 3 multipv -2 score cp 5 pv d2d4',
    ],
  ],
  [
    'a later valid score after a bad one',
    START,
    [
      'info depth 3 score cp x score cp 7 pv e2e4',
      'info depth 3 multipv 2 score mate score cp 9 pv d2d4',
    ],
  ],
  ['no output at all', START, []],
];

const build = () =>
  CASES.map(([name, fen, output]) => ({ name, fen, output, ...parseEngineOutput(fen, output) }));

describe('the shared engine-output vectors', () => {
  it('are what the interface reads today', () => {
    const { committed, current } = writeOrRead('engine-output.json', build());
    expect(committed).toBe(current);
  });

  it('have lines of both sides, mates and skipped output', () => {
    const vectors = build();
    expect(vectors.some((v) => v.turn === 'black' && v.lines.length > 0)).toBe(true);
    expect(vectors.some((v) => v.lines.some((l) => l.mateWhite !== null))).toBe(true);
    expect(vectors.some((v) => v.output.length > 0 && v.lines.length === 0)).toBe(true);
  });
});
