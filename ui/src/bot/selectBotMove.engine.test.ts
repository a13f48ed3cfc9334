// The bot against the real Stockfish, driven over UCI as the desktop host drives it.
import { parseUci } from 'chessops';
import { makeSan } from 'chessops/san';
import { afterAll, describe, expect, it } from 'vitest';
import { commandAnalyzer } from '../chess/engine';
import { strictPosition } from '../chess/position';
import { UciEngine } from '../chess/testing/uciEngine';
import { PLAYSTYLES } from './playstyles';
import { BOOK_LINE, localBotMove } from './selectBotMove';

const engine = new UciEngine();
const analyzer = commandAnalyzer(engine.invoke);
afterAll(() => engine.stop());

const POSITIONS: [string, string, string[]][] = [
  [
    'Open Sicilian, White to move',
    'rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5',
    ['e4', 'c5', 'Nf3', 'd6', 'd4', 'cxd4', 'Nxd4', 'Nf6'],
  ],
  [
    'Italian, Black to move',
    'r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/2P2N2/PP1P1PPP/RNBQK2R b KQkq - 0 4',
    ['e4', 'e5', 'Nf3', 'Nc6', 'Bc4', 'Bc5', 'c3'],
  ],
  ['rook ending set up, every book move illegal', '8/5pk1/6p1/8/3R4/6P1/6KP/3r4 w - - 0 40', []],
  ['a single legal move', 'k7/8/8/8/8/8/1q6/K7 w - - 0 1', []],
];

describe.each(PLAYSTYLES.map((p) => [p.id, p] as const))('the %s bot', (id, style) => {
  it.each(POSITIONS)('plays a legal move with its SAN: %s', async (_name, fen, movesSan) => {
    const move = await localBotMove(
      fen,
      movesSan,
      { engine: 'maia2', elo: 1400, playstyle: id },
      analyzer,
    );
    const pos = strictPosition(fen);
    const parsed = parseUci(move.uci);
    expect(parsed && 'from' in parsed && pos.isLegal(parsed)).toBe(true);
    expect(move.san).toBe(makeSan(pos, parsed!));
    expect(move.source).toBe('style_engine');
    expect(style.chatLines).toContain(move.flavorLine);
    expect(Number.isInteger(move.evalCpWhite)).toBe(true);
    if (fen.startsWith('k7')) expect(move.uci).toBe('a1b2');
  });
});

it('takes the aggressive bot’s second move from the book and scores it with the engine', async () => {
  const fen = 'rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2';
  const move = await localBotMove(
    fen,
    ['e4', 'e5'],
    { engine: 'maia2', elo: 2000, playstyle: 'aggressive' },
    analyzer,
  );
  expect(['Nf3', 'f4', 'Nc3']).toContain(move.san);
  expect(move.source).toBe('opening_book');
  expect(move.flavorLine).toBe(BOOK_LINE);
  expect(Math.abs(move.evalCpWhite)).toBeLessThan(300);
});
