import { parsePgn, type Node, type PgnNodeData } from 'chessops/pgn';
import { describe, expect, it } from 'vitest';
import { parsePgnHeaders } from './pgn';
import { repairTagLines } from './pgnTags';
import { MoveTree } from './tree';

describe('parsePgnHeaders', () => {
  it.each([
    ['1. e4 e5 *', { white: 'Blancs', black: 'Noirs' }],
    [
      '[WhiteElo "1800"]\n[White "Alice"]\n[Black "Bob"]\n[BlackElo "1750"]\n[Result "1-0"]\n[Date "2024.01.02"]',
      {
        white: 'Alice',
        black: 'Bob',
        whiteElo: '1800',
        blackElo: '1750',
        result: '1-0',
        date: '2024.01.02',
      },
    ],
    ['[white "alice"]\n[BLACK   "bob"]', { white: 'alice', black: 'bob' }],
    ['[White "  "]\n[Black "  Bob  "]', { white: 'Blancs', black: 'Bob' }],
    [
      '[Date "2024.01.02"]\n[UTCDate "2024.01.03"]',
      { white: 'Blancs', black: 'Noirs', date: '2024.01.03' },
    ],
    ['[White "A \\"B\\" C"]', { white: 'Blancs', black: 'Noirs' }],
    ['[WhiteElo "2000"]', { white: 'Blancs', black: 'Noirs', whiteElo: '2000' }],
    ['[White"Nobody"]', { white: 'Blancs', black: 'Noirs' }],
    [
      '[White ""Socrates Expert""]\n[Black "Anand, V."]',
      { white: 'Socrates Expert', black: 'Anand, V.' },
    ],
    ['[White "The "Big" Kid"]', { white: 'Blancs', black: 'Noirs' }],
  ])('%j', (pgn, headers) => {
    expect(parsePgnHeaders(pgn)).toEqual(headers);
  });
});

describe('tag lines with stray quotes', () => {
  const STUDY = [
    '[Event "Study"]',
    '[White ""Socrates Expert""]',
    '[Black "Fritz "the" machine"]',
    '[Annotator "C:\\path\\"]',
    '[FEN "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"]',
    '',
    '1. e4 Kd7 2. e5 *',
  ].join('\n');

  it('keep the header and the game after them', () => {
    const tree = new MoveTree();
    expect(tree.loadPgnMoves(STUDY)).toBe(3);
    expect(tree.root.fen).toBe('4k3/8/8/8/8/8/4P3/4K3 w - - 0 1');
    const game = parsePgn(repairTagLines(STUDY))[0];
    expect(Object.fromEntries(game.headers)).toMatchObject({
      White: 'Socrates Expert',
      Black: 'Fritz "the" machine',
      Annotator: 'C:\\path\\',
    });
  });

  it.each([
    // Well-formed lines, movetext and loose tags that do not fill their line stay as written.
    '[White "A \\"B\\" C"]\n[Black ""]',
    '[Event "I"] [Site "S"] 1. e4 e5 *',
    '1. e4 {[%clk 0:01:00]} e5 *',
    '[White ""X""] 1. e4 *',
  ])('leave %j untouched', (text) => {
    expect(repairTagLines(text)).toBe(text);
  });

  it.each([
    ['[White ""X""]\r\n', '[White "X"]\r\n'],
    ['[Event "I"] [Site ""S""]  ', '[Event "I"] [Site "S"]  '],
    ['  [White """]', '  [White ""]'],
  ])('rewrite %j as %j', (text, repaired) => {
    expect(repairTagLines(text)).toBe(repaired);
  });
});

/** The SANs below a node, recursively. */
type Shape = { san: string; children: Shape }[];

function chessopsShape(node: Node<PgnNodeData>): Shape {
  return node.children.map((child) => ({ san: child.data.san, children: chessopsShape(child) }));
}

function treeShape(tree: MoveTree, id: string): Shape {
  return tree
    .getNode(id)!
    .children.map((c) => ({ san: tree.getNode(c)!.san!, children: treeShape(tree, c) }));
}

describe('PGN round trips', () => {
  function gameWithVariations(): MoveTree {
    const tree = new MoveTree();
    const play = (...moves: string[]) =>
      moves.forEach((m) => expect(tree.playSan(m)).not.toBeNull());
    play('e4', 'c5', 'Nf3', 'd6', 'd4', 'cxd4', 'Nxd4', 'Nf6', 'Nc3', 'a6', 'Be3', 'e5');
    tree.goToStart();
    play('d4', 'd5', 'c4');
    tree.selectNode('n1');
    play('e5', 'Nf3', 'Nc6', 'Bb5');
    tree.selectNode('n18');
    play('Bc4', 'Bc5', 'O-O', 'Nf6');
    tree.selectNode('n2');
    play('c3');
    tree.selectNode('n9');
    play('g6', 'Be3', 'Bg7', 'f3', 'O-O', 'Qd2');
    return tree;
  }

  it('is read back by the rules library with the same moves and variations', () => {
    const tree = gameWithVariations();
    const [game] = parsePgn(tree.toPgn());
    expect(chessopsShape(game.moves)).toEqual(treeShape(tree, 'root'));
    expect([...game.moves.mainline()].map((d) => d.san)).toEqual(
      tree.getMainlineNodes().map((n) => n.san),
    );
  });

  it('loads back into a tree with the same main line positions', () => {
    const tree = gameWithVariations();
    const copy = new MoveTree();
    const mainline = tree.getMainlineNodes();
    expect(copy.loadPgnMoves(tree.toPgn())).toBe(mainline.length);
    expect(copy.getMainlineNodes().map((n) => n.fen)).toEqual(mainline.map((n) => n.fen));
  });

  it('keeps a set-up start through writing and reading', () => {
    const fen = 'r3k2r/pppq1ppp/2n5/3p4/3P4/2N5/PPPQ1PPP/R3K2R b KQkq - 4 11';
    const tree = new MoveTree(fen);
    ['O-O-O', 'O-O', 'Kb8'].forEach((m) => tree.playSan(m));
    const copy = new MoveTree();
    expect(copy.loadPgnMoves(tree.toPgn())).toBe(3);
    expect(copy.root.fen).toBe(fen);
    expect(copy.current.fen).toBe(tree.current.fen);
  });
});
