import { Chess } from 'chessops/chess';
import { makeFen, parseFen } from 'chessops/fen';
import { makeSanAndPlay } from 'chessops/san';
import type { NormalMove } from 'chessops/types';
import { describe, expect, it } from 'vitest';
import { fenOf, sanAndPlay } from './moveSan';

// Positions with ambiguous pieces, promotions, castling both ways, en passant, checks and mates.
const POSITIONS = [
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1',
  'r3k2r/pPppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1',
  'r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1',
  '8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1',
  'rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3',
  'N3k2N/8/8/3N4/N4N1N/2R5/1R6/4K3 w - - 0 1',
  '6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 12 40',
  '7k/1P4pp/8/8/8/8/6PP/Q2Q2K1 w - - 0 1',
  '4k3/8/8/8/8/8/3p4/4K3 w - - 0 1',
];

describe('reading SAN and FEN quickly', () => {
  it.each(POSITIONS)('matches the rules library for every legal move of %s', (fen) => {
    const pos = Chess.fromSetup(parseFen(fen).unwrap()).unwrap();
    expect(fenOf(pos)).toBe(makeFen(pos.toSetup()));
    for (const [from, dests] of pos.allDests()) {
      for (const to of dests) {
        const promos =
          pos.board.getRole(from) === 'pawn' && (to >> 3 === 7 || to >> 3 === 0)
            ? (['queen', 'knight'] as const)
            : [undefined];
        for (const promotion of promos) {
          const move: NormalMove = { from, to, promotion };
          const mine = pos.clone();
          const theirs = pos.clone();
          expect(sanAndPlay(mine, move)).toBe(makeSanAndPlay(theirs, move));
          expect(fenOf(mine)).toBe(makeFen(theirs.toSetup()));
        }
      }
    }
  });
});
