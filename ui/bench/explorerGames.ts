// Bench only: a library of made-up games, the same on every run. Early moves are drawn from a
// few favourites, so openings repeat and transpose as a player's own games do; later moves are
// any legal move. About 80 plies each.
import { Chess } from 'chessops/chess';
import { makeSanAndPlay } from 'chessops/san';
import type { NormalMove } from 'chessops/types';
import type { SavedGame } from '../src/savedGames/library';

function rng(seed: number) {
  let s = seed >>> 0;
  return () => {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

function legalMoves(pos: Chess): NormalMove[] {
  const moves: NormalMove[] = [];
  for (const [from, dests] of pos.allDests()) {
    for (const to of dests) moves.push({ from, to });
  }
  return moves;
}

export function benchGame(i: number, plies = 80): string {
  const random = rng(i * 7919 + 1);
  const pos = Chess.default();
  const out: string[] = [];
  for (let ply = 0; ply < plies && !pos.isEnd(); ply++) {
    const moves = legalMoves(pos);
    // The first plies pick among the first few moves, skewed towards the first.
    const spread = ply < 10 ? Math.min(moves.length, 1 + ply) : moves.length;
    const move = moves[Math.floor(random() ** (ply < 10 ? 2 : 1) * spread)];
    if (pos.board.pawn.has(move.from) && (move.to >> 3 === 7 || move.to >> 3 === 0))
      move.promotion = 'queen';
    const san = makeSanAndPlay(pos, move);
    out.push(ply % 2 === 0 ? `${ply / 2 + 1}. ${san}` : san);
  }
  return out.join(' ');
}

const RESULTS = ['1-0', '0-1', '1/2-1/2'] as const;

export function benchLibrary(count: number): SavedGame[] {
  return Array.from({ length: count }, (_, i) => {
    const result = RESULTS[i % 3];
    const colour = i % 2 ? 'white' : 'black';
    return {
      id: `bench_${i}`,
      timestamp: 1_700_000_000_000 - i * 60_000,
      playedAt: '',
      mode: i % 4 === 0 ? 'chesscom' : 'bot',
      whiteName: 'Blancs',
      blackName: 'Noirs',
      resultLabel: result,
      playerColor: colour,
      playerResult:
        result === '1/2-1/2'
          ? 'draw'
          : (result === '1-0') === (colour === 'white')
            ? 'win'
            : 'loss',
      pgn: `[Result "${result}"]\n\n${benchGame(i)} ${result}`,
    } satisfies SavedGame;
  });
}
