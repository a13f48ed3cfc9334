import { describe, expect, it, vi } from 'vitest';
import { MoveTree } from '../chess/tree';
import { moveSoundFlags, playMoveSound } from './moveSound';

function recorder() {
  const played: string[] = [];
  const rec = (name: string) =>
    vi.fn((...args: unknown[]) => played.push([name, ...args].join(':')));
  return {
    played,
    player: {
      playGameEnd: rec('end'),
      playCheck: rec('check'),
      playCastle: rec('castle'),
      playCapture: rec('capture'),
      playMove: rec('move'),
    },
  };
}

/** Plays the moves on a tree and returns the sound the last one makes. */
function soundOf(fen: string, moves: string[]): string[] {
  const tree = new MoveTree(fen);
  let node = null;
  for (const uci of moves) node = tree.playUci(uci);
  if (!node) throw new Error(`illegal: ${moves.join(' ')}`);
  const { played, player } = recorder();
  playMoveSound(moveSoundFlags(node, tree.getStatus().isCheckmate), player);
  return played;
}

const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';

describe('playMoveSound', () => {
  it.each([
    ['a quiet move', START, ['e2e4'], ['move']],
    ['a capture', START, ['e2e4', 'd7d5', 'e4d5'], ['capture']],
    ['castling', 'r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1', ['e1g1'], ['castle']],
    ['castling that gives check', '5k2/8/8/8/8/8/8/4K2R w K - 0 1', ['e1g1'], ['check']],
    ['a capture that gives check', '4k2r/8/8/8/8/8/8/4K2R w - - 0 1', ['h1h8'], ['check']],
    // Fool's mate: Black mates, and the rising figure plays whoever delivered it.
    ['checkmate', START, ['f2f3', 'e7e5', 'g2g4', 'd8h4'], ['end:true']],
  ])('%s plays exactly one sound', (_name, fen, moves, sounds) => {
    expect(soundOf(fen, moves)).toEqual(sounds);
  });
});
