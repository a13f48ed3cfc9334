import { makeFen } from 'chessops/fen';
import { parsePgn, startingPosition } from 'chessops/pgn';
import { parseSan, makeSan } from 'chessops/san';
import { makeUci } from 'chessops/util';
import { describe, expect, it } from 'vitest';
import type { Chess } from 'chessops/chess';
import { savedGame } from '../savedGames/testing/libraryTestGames';
import type { SavedGame } from '../savedGames/library';
import { START_FEN } from '../chess/position';
import { indexGameOf, whiteResultOf } from './indexGame';
import { PositionIndex } from './positionIndex';
import {
  count,
  lookup,
  openingsSummary,
  playedMoves,
  scorePercent,
  type ColorFilter,
  type ExplorerFilter,
  type SourceFilter,
  type Tally,
} from './explorerQuery';

const pgn = (moves: string, result = '*') => `[Result "${result}"]\n\n${moves} ${result}`;

const LIBRARY: SavedGame[] = [
  savedGame('g1', {
    timestamp: 10,
    playerColor: 'white',
    playerResult: 'win',
    pgn: pgn('1. e4 e5 2. Nf3 Nc6 3. Bb5', '1-0'),
  }),
  // Reaches the g1 position after move 2 by another order.
  savedGame('g2', {
    timestamp: 20,
    playerColor: 'black',
    playerResult: 'loss',
    pgn: pgn('1. Nf3 Nc6 2. e4 e5 3. Bc4', '1-0'),
  }),
  savedGame('g3', { timestamp: 30, mode: 'imported', pgn: pgn('1. e4 c5 2. Nf3', '0-1') }),
  savedGame('g4', {
    timestamp: 40,
    mode: 'chesscom',
    playerColor: 'black',
    playerResult: 'draw',
    pgn: pgn('1. d4 d5 2. c4', '1/2-1/2'),
  }),
  savedGame('g5', {
    timestamp: 50,
    mode: 'multiplayer',
    playerColor: 'white',
    inProgress: true,
    pgn: pgn('1. e4 e5'),
  }),
  // Knights out and back: the start position again, with the same castling rights.
  savedGame('g6', {
    timestamp: 60,
    playerColor: 'white',
    playerResult: 'draw',
    pgn: pgn('1. Nf3 Nf6 2. Ng1 Ng8 3. e4', '1/2-1/2'),
  }),
  savedGame('bad', { timestamp: 70, mode: 'imported', pgn: pgn('1. e4 e4') }),
];

const ADDED = savedGame('g7', {
  timestamp: 80,
  mode: 'chesscom',
  playerColor: 'black',
  playerResult: 'win',
  pgn: pgn('1. e4 c5 2. Nf3 d6', '0-1'),
});
const CHANGED = { ...LIBRARY[2], pgn: pgn('1. d4 Nf6 2. c4', '1-0') };

/** The counted FEN: without the two move counters. */
const short = (fen: string) => fen.split(' ').slice(0, 4).join(' ');

interface Straight {
  games: Set<string>;
  moves: Map<string, { san: string; games: Set<string> }>;
}

/** A straight count: every game replayed, positions keyed by their FEN text. */
function straightCount(library: readonly SavedGame[]): Map<string, Straight> {
  const out = new Map<string, Straight>();
  for (const game of library) {
    const parsed = parsePgn(game.pgn)[0];
    const pos = startingPosition(parsed.headers).unwrap() as Chess;
    const steps: { fen: string; uci?: string; san?: string }[] = [];
    let ok = true;
    for (const node of parsed.moves.mainline()) {
      const move = parseSan(pos, node.san);
      if (!move) {
        ok = false;
        break;
      }
      steps.push({
        fen: short(makeFen(pos.toSetup())),
        uci: makeUci(move),
        san: makeSan(pos, move),
      });
      pos.play(move);
    }
    if (!ok) continue;
    steps.push({ fen: short(makeFen(pos.toSetup())) });
    for (const step of steps) {
      let at = out.get(step.fen);
      if (!at) out.set(step.fen, (at = { games: new Set(), moves: new Map() }));
      at.games.add(game.id);
      if (!step.uci) continue;
      let m = at.moves.get(step.uci);
      if (!m) at.moves.set(step.uci, (m = { san: step.san!, games: new Set() }));
      m.games.add(game.id);
    }
  }
  return out;
}

const COLORS: ColorFilter[] = ['both', 'white', 'black'];
const SOURCES: SourceFilter[] = ['all', 'bot', 'multiplayer', 'chesscom', 'imported'];

function expectMatchesStraightCount(index: PositionIndex, library: readonly SavedGame[]) {
  const byId = new Map(library.map((g) => [g.id, g]));
  const straight = straightCount(library);
  for (const [fen, at] of straight) {
    for (const color of COLORS) {
      for (const source of SOURCES) {
        const filter: ExplorerFilter = { color, source };
        const keep = (id: string) => {
          const g = byId.get(id)!;
          return (
            (source === 'all' || g.mode === source) && (color === 'both' || g.playerColor === color)
          );
        };
        const rows = [...at.moves.entries()]
          .map(([uci, m]) => {
            const t: Tally = { games: 0, wins: 0, draws: 0, losses: 0 };
            for (const id of m.games) if (keep(id)) count(t, indexGameOf(byId.get(id)!));
            return { uci, san: m.san, ...t };
          })
          .filter((r) => r.games > 0);
        const reached = [...at.games].filter(keep).map((id) => byId.get(id)!);
        const got = lookup(index, `${fen} 0 1`, filter);
        const where = `${fen} ${color}/${source}`;
        expect(got.games, where).toBe(reached.length);
        expect(
          got.rows.map((r) => r.games),
          where,
        ).toEqual([...got.rows.map((r) => r.games)].sort((x, y) => y - x));
        expect(new Set(got.rows), where).toEqual(new Set(rows));
        expect(
          got.recent.map((g) => g.id),
          where,
        ).toEqual(
          reached
            .sort((x, y) => y.timestamp - x.timestamp)
            .slice(0, 8)
            .map((g) => g.id),
        );
      }
    }
  }
}

describe('position index', () => {
  it('matches a straight count after building, then after an add, a change and a delete', () => {
    const index = new PositionIndex();
    for (const game of LIBRARY) index.put(indexGameOf(game));
    expect(index.size).toBe(LIBRARY.length - 1);
    expect(index.skipped).toBe(1);
    expectMatchesStraightCount(index, LIBRARY);

    index.put(indexGameOf(ADDED));
    index.put(indexGameOf(CHANGED));
    index.remove('g4');
    const after = [...LIBRARY.filter((g) => g.id !== 'g4' && g.id !== 'g3'), ADDED, CHANGED];
    expect(index.size).toBe(after.length - 1);
    expectMatchesStraightCount(index, after);
  });

  it('meets transpositions and reads results from the player side, else White', () => {
    const index = new PositionIndex();
    for (const game of LIBRARY) index.put(indexGameOf(game));
    const italianOrSpanish = 'r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3';
    const got = lookup(index, italianOrSpanish, { color: 'both', source: 'all' });
    expect(got.rows.map((r) => [r.san, r.games, r.wins, r.draws, r.losses])).toEqual([
      ['Bb5', 1, 1, 0, 0],
      ['Bc4', 1, 0, 0, 1],
    ]);
    expect(got.recent.map((g) => [g.id, g.ply])).toEqual([
      ['g2', 4],
      ['g1', 4],
    ]);
    // g3 has no colour: 0-1 is a loss from White's side; the game in progress has no result;
    // g6 played e4 once back at the start.
    const start = lookup(index, START_FEN, { color: 'both', source: 'all' });
    const e4 = start.rows.find((r) => r.san === 'e4')!;
    expect([e4.games, e4.wins, e4.draws, e4.losses]).toEqual([4, 1, 1, 1]);
    expect(scorePercent(e4)).toBe(50);
    // g6 came back to the start: counted once in all, opened where it first was there.
    expect(start.games).toBe(6);
    expect(start.recent.find((g) => g.id === 'g6')!.ply).toBe(0);
  });

  it('tells the moves no game played, whichever castling form is asked', () => {
    const index = new PositionIndex();
    index.put(indexGameOf(savedGame('c', { pgn: pgn('1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. O-O') })));
    const before = 'r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4';
    expect(
      playedMoves(index, [
        [START_FEN, 'e2e4'],
        [START_FEN, 'd2d4'],
        [before, 'e1g1'],
        [before, 'e1h1'],
        [before, 'd2d3'],
      ]),
    ).toEqual([true, false, true, true, false]);
  });

  it('sums the first moves as White and the replies as Black', () => {
    const index = new PositionIndex();
    for (const game of [...LIBRARY, ADDED]) index.put(indexGameOf(game));
    const summary = openingsSummary(index);
    expect(summary.white.map((l) => [l.sans.join(' '), l.games, l.wins, l.draws])).toEqual([
      ['e4', 3, 1, 1],
      ['Nf3', 1, 0, 1],
    ]);
    expect(summary.black.map((l) => [l.sans.join(' '), l.games])).toEqual([
      ['Nf3 Nc6', 1],
      ['d4 d5', 1],
      ['e4 c5', 1],
    ]);
  });

  it('squeezes out removed games and keeps answering the same', () => {
    const index = new PositionIndex();
    const live = savedGame('live', { playerColor: 'white', inProgress: true, pgn: '' });
    index.put(indexGameOf(LIBRARY[0]));
    const moves = ['e4', 'e5', 'Nf3', 'Nc6', 'Bb5', 'a6', 'Ba4', 'Nf6', 'O-O', 'Be7'];
    // A game in progress is stored again after each move, thousands of times over.
    for (let i = 0; i < 3000; i++) {
      const n = 1 + (i % moves.length);
      index.put(indexGameOf({ ...live, pgn: moves.slice(0, n).join(' ') }));
    }
    expectMatchesStraightCount(index, [LIBRARY[0], { ...live, pgn: moves.slice(0, 10).join(' ') }]);
    expect(index.bytes).toBeLessThan(256 << 10);
  });

  it('reads a result from the record before the tag', () => {
    const cases: [Partial<SavedGame>, string][] = [
      [{ playerColor: 'white', playerResult: 'win', pgn: pgn('1. e4', '0-1') }, '1-0'],
      [{ playerColor: 'black', playerResult: 'win' }, '0-1'],
      [{ playerColor: 'black', playerResult: 'draw' }, '1/2-1/2'],
      [{ playerColor: 'black', inProgress: true, playerResult: 'win' }, '*'],
      [{ pgn: pgn('1. e4', '0-1') }, '0-1'],
      [{ pgn: '1. e4' }, '*'],
    ];
    for (const [extra, want] of cases) expect(whiteResultOf(savedGame('r', extra))).toBe(want);
  });
});
