import { describe, expect, it } from 'vitest';
import { MoveTree } from '../chess/tree';
import { indexGameOf } from '../explorer/indexGame';
import { playedMoves } from '../explorer/explorerQuery';
import { PositionIndex } from '../explorer/positionIndex';
import { savedGame } from '../savedGames/testing/libraryTestGames';
import { firstNewMoves } from './newMoves';

const ENDGAME = '8/8/8/4k3/8/8/4P3/4K3 w - - 0 1';

function indexOf(games: string[]): PositionIndex {
  const index = new PositionIndex();
  games.forEach((moves, i) =>
    index.put(indexGameOf(savedGame(`g${i}`, { pgn: `[Result "*"]\n\n${moves} *` }))),
  );
  return index;
}

/** The SAN of the marked moves, in the tree's order. */
function marked(games: string[], lines: string[][], start?: string): string[] {
  const index = indexOf(games);
  const tree = new MoveTree(start);
  for (const line of lines) {
    tree.goToStart();
    for (const san of line) tree.playSan(san);
  }
  const ids = firstNewMoves(tree, (asked) => playedMoves(index, asked));
  return [...tree.nodes.values()].filter((n) => ids.has(n.id)).map((n) => n.san!);
}

describe('"nouveau": where a line leaves the player\'s games', () => {
  it.each<[string, string[], string[][], string[], string?]>([
    ['an empty library marks nothing', [], [['e4', 'e5', 'Nf3']], []],
    [
      'the first move off the library, and a first move the library never played',
      ['1. e4 e5 2. Nc3', '1. e4 c5'],
      [['e4', 'e5', 'Nf3', 'Nc6'], ['d4']],
      ['Nf3', 'd4'],
    ],
    ['a game followed to its end and beyond', ['1. e4 e5'], [['e4', 'e5', 'Nf3']], ['Nf3']],
    ['a start no game reached', ['1. e4 e5'], [['e4', 'Kd5']], [], ENDGAME],
  ])('%s', (_name, games, lines, expected, start) => {
    expect(marked(games, lines, start)).toEqual(expected);
  });
});
