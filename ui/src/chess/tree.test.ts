import { describe, expect, it } from 'vitest';
import { START_FEN } from './position';
import { MoveTree } from './tree';

function treeOf(...sans: string[]): MoveTree {
  const tree = new MoveTree();
  for (const san of sans) expect(tree.playSan(san), san).not.toBeNull();
  return tree;
}

const sans = (tree: MoveTree) => tree.getMainlineNodes().map((n) => n.san);

describe('MoveTree construction', () => {
  it('starts at a root that keeps the FEN text as given', () => {
    const short = '4k3/8/8/8/8/8/8/4K2R w K -';
    const tree = new MoveTree(short);
    expect(tree.root).toMatchObject({ id: 'root', parentId: null, ply: 0, san: null, fen: short });
    expect(tree.current.id).toBe('root');
    expect(tree.nextSeq).toBe(1);
  });

  it.each([
    ['nonsense', 'FEN invalide : nonsense'],
    ['8/8/8/8/8/8/8/8 w - - 0 1', 'Position illégale : 8/8/8/8/8/8/8/8 w - - 0 1'],
  ])('refuses the start %j', (fen, message) => {
    expect(() => new MoveTree(fen)).toThrow(message);
  });
});

describe('playUci and playSan', () => {
  it('creates numbered nodes with their flags', () => {
    const tree = treeOf('e4', 'd5', 'exd5', 'Qxd5', 'Nc3');
    const [e4, , exd5, , nc3] = tree.getMainlineNodes();
    expect(e4).toMatchObject({ id: 'n1', parentId: 'root', ply: 1, uci: 'e2e4', isCapture: false });
    expect(e4.fen).toBe('rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1');
    expect(exd5).toMatchObject({ san: 'exd5', isCapture: true, isCheck: false });
    expect(nc3).toMatchObject({ id: 'n5', ply: 5, parentId: 'n4' });
    expect(tree.nextSeq).toBe(6);
    expect(tree.current).toBe(nc3);
  });

  it('selects an existing child instead of duplicating it, keeping sibling order', () => {
    const tree = treeOf('e4');
    tree.goBack();
    tree.playUci('d2d4');
    tree.goBack();
    const size = tree.nodes.size;
    const again = tree.playUci('e2e4');
    expect(again?.id).toBe('n1');
    expect(tree.nodes.size).toBe(size);
    expect(tree.nextSeq).toBe(3);
    expect(tree.root.children).toEqual(['n1', 'n2']);
  });

  it('needs a promotion letter and writes it lower case', () => {
    const tree = new MoveTree('k7/4P3/8/8/8/8/8/4K3 w - - 0 1');
    expect(tree.playUci('e7e8')).toBeNull();
    expect(tree.nodes.size).toBe(1);
    const node = tree.playUci('e7e8Q');
    expect(node).toMatchObject({ uci: 'e7e8q', san: 'e8=Q+', isCheck: true });
  });

  it('stores castling read from SAN as king-takes-rook; the board form is another child', () => {
    const fen = 'r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1';
    const tree = new MoveTree(fen);
    expect(tree.playSan('O-O')).toMatchObject({ uci: 'e1h1', san: 'O-O', isCastle: true });
    tree.goBack();
    expect(tree.playUci('e1g1')).toMatchObject({ uci: 'e1g1', san: 'O-O', isCastle: true });
    expect(tree.root.children).toHaveLength(2);
    const [a, b] = tree.root.children.map((id) => tree.getNode(id)!.fen);
    expect(a).toBe(b);
    tree.goToStart();
    expect(tree.playSan('O-O-O')?.uci).toBe('e1a1');
  });

  it.each([
    ['Nf3', 'Nf3'],
    ['Nf3!?', 'Nf3'],
    [' Nf3?? ', 'Nf3'],
    ['g1f3', null],
    ['Nf4', null],
    ['', null],
    ['Ke2', null],
  ])('playSan(%j) from the start gives %j', (text, san) => {
    const tree = new MoveTree();
    expect(tree.playSan(text)?.san ?? null).toBe(san);
    if (san === null) expect(tree.nodes.size).toBe(1);
  });

  it('reads mating SAN with its suffix and reports the status', () => {
    const tree = treeOf('e4', 'e5', 'Qh5', 'Nc6', 'Bc4', 'Nf6');
    expect(tree.playSan('Qxf7#')).toMatchObject({ san: 'Qxf7#', isCheck: true, isCapture: true });
    expect(tree.getStatus()).toEqual({
      turn: 'black',
      isCheck: true,
      isCheckmate: true,
      isStalemate: false,
      isInsufficientMaterial: false,
      isGameOver: true,
    });
  });

  it.each([
    ['7k/5Q2/6K1/8/8/8/8/8 b - - 0 1', { isStalemate: true, isGameOver: true, isCheck: false }],
    ['4k3/8/8/8/8/8/8/4K1N1 w - - 0 1', { isInsufficientMaterial: true, isGameOver: true }],
    ['4k3/4R3/8/8/8/8/8/4K3 b - - 0 1', { isCheck: true, isCheckmate: false, isGameOver: false }],
  ])('status of %s', (fen, expected) => {
    expect(new MoveTree(fen).getStatus()).toMatchObject(expected);
  });

  it('gives both castling destinations to the board', () => {
    const tree = new MoveTree('r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1');
    const king = tree.getLegalDests().get('e1');
    expect(king).toEqual(expect.arrayContaining(['g1', 'h1', 'c1', 'a1', 'f1', 'd1']));
    expect(new MoveTree().getLegalDests().get('g1')?.sort()).toEqual(['f3', 'h3']);
  });
});

describe('navigation', () => {
  it('steps, stops at the ends and follows the chosen variation to its own end', () => {
    const tree = treeOf('e4', 'e5', 'Nf3', 'Nc6');
    expect(tree.goToStart().id).toBe('root');
    expect(tree.goBack().id).toBe('root');
    tree.goForward();
    tree.playSan('c5');
    tree.playSan('Nf3');
    const variationStart = tree.getNode('n5')!;
    tree.goToStart();
    expect(tree.goForward(1).id).toBe('root'); // the root has no second child
    expect(tree.goForward().id).toBe('n1');
    expect(tree.goForward(1).id).toBe('n5');
    expect(tree.goToEnd().id).toBe('n6');
    expect(tree.goForward().id).toBe('n6');
    expect(tree.getPathToCurrent().map((n) => n.san)).toEqual(['e4', 'c5', 'Nf3']);
    expect(sans(tree)).toEqual(['e4', 'e5', 'Nf3', 'Nc6']);
    expect(variationStart.san).toBe('c5');
    expect(tree.selectNode('n99')).toBe(false);
    expect(tree.selectNode('n3')).toBe(true);
    expect(tree.current.san).toBe('Nf3');
    tree.goToStart();
    expect(tree.getPathToCurrent()).toEqual([]);
  });

  it('drops every line after the current node, variations included, and plays on', () => {
    const tree = treeOf('e4', 'e5', 'Nf3', 'Nc6');
    tree.goBack();
    tree.goBack();
    tree.playSan('Bc4');
    tree.goBack();
    tree.goBack();
    tree.dropAfterCurrent();
    expect([...tree.nodes.keys()]).toEqual(['root', 'n1']);
    expect(tree.current.children).toEqual([]);
    expect(tree.toPgn()).toBe('1. e4 *');
    expect(tree.playSan('c5')).toMatchObject({ ply: 2, parentId: 'n1' });
    expect(tree.getStatus().turn).toBe('white');
  });

  it('plays on from a node whose children a caller emptied', () => {
    const tree = treeOf('e4', 'e5');
    tree.goBack();
    tree.current.children.length = 0;
    expect(tree.playSan('c5')?.id).toBe('n3');
    expect(sans(tree)).toEqual(['e4', 'c5']);
  });
});

describe('toPgn', () => {
  it.each<[string, (t: MoveTree) => void, string]>([
    ['fresh tree', () => {}, '*'],
    ['one move', (t) => t.playSan('e4'), '1. e4 *'],
    [
      'a Black variation',
      (t) => {
        ['e4', 'e5', 'Nf3'].forEach((m) => t.playSan(m));
        t.selectNode('n1');
        ['c5', 'Nf3', 'd6'].forEach((m) => t.playSan(m));
      },
      '1. e4 e5 (1... c5 2. Nf3 d6) 2. Nf3 *',
    ],
    [
      'a White variation, then Black',
      (t) => {
        ['e4', 'e5'].forEach((m) => t.playSan(m));
        t.goToStart();
        ['d4', 'd5'].forEach((m) => t.playSan(m));
      },
      '1. e4 (1. d4 d5) 1... e5 *',
    ],
    [
      'nested and repeated variations',
      (t) => {
        ['e4', 'e5', 'Nf3', 'Nc6'].forEach((m) => t.playSan(m));
        t.selectNode('n2');
        ['Bc4', 'Nf6'].forEach((m) => t.playSan(m));
        t.selectNode('n5');
        t.playSan('Bc5');
        t.selectNode('n2');
        t.playSan('f4');
      },
      '1. e4 e5 2. Nf3 (2. Bc4 Nf6 (2... Bc5)) (2. f4) 2... Nc6 *',
    ],
  ])('%s', (_name, build, pgn) => {
    const tree = new MoveTree();
    build(tree);
    expect(tree.toPgn()).toBe(pgn);
  });

  it.each([
    [
      'Black to move at 1',
      'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1',
      ['e5', 'Nf3'],
      '1... e5 2. Nf3 *',
    ],
    [
      'Black to move at 12',
      'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 12',
      ['e5', 'Nf3', 'Nc6'],
      '12... e5 13. Nf3 Nc6 *',
    ],
    ['White to move at 40', '4k3/8/8/8/8/8/4P3/4K3 w - - 0 40', ['e4', 'Kd7'], '40. e4 Kd7 *'],
  ])('writes the set-up tags and numbers from the position: %s', (_name, fen, moves, text) => {
    const tree = new MoveTree(fen);
    expect(tree.toPgn()).toBe(`[SetUp "1"]\n[FEN "${fen}"]\n\n*`);
    moves.forEach((m) => tree.playSan(m));
    expect(tree.toPgn()).toBe(`[SetUp "1"]\n[FEN "${fen}"]\n\n${text}`);
  });
});

describe('loadPgnMoves', () => {
  const EXPORTED = `[Event "Live Chess"]
[Site "Chess.com"]
[White "Alice"]
[Black "Bob"]
[Result "1-0"]
[WhiteElo "1500"]

1. e4 {[%clk 0:02:59.9]} 1... e5 {[%clk 0:02:58.1]} 2. Nf3 $1 Nc6 (2... d6 3. d4) 3. Bc4 !?
Bc5 {Giuoco} 4. 0-0 Nf6 5. d3 0-0 6. c3 d6 { a comment
over two lines } 7. Bg5 h6 1-0

[Event "Second"]

1. d4 d5 *`;

  it('plays the first game’s main line, castling with zeros included', () => {
    const tree = new MoveTree();
    expect(tree.loadPgnMoves(EXPORTED)).toBe(14);
    expect(sans(tree)).toEqual('e4 e5 Nf3 Nc6 Bc4 Bc5 O-O Nf6 d3 O-O c3 d6 Bg5 h6'.split(' '));
    expect(tree.getMainlineNodes()[6].uci).toBe('e1h1');
    expect(tree.current.san).toBe('h6');
    expect(tree.root.children).toHaveLength(1);
  });

  it.each([
    ['', 0],
    ['just words', 0],
    ['1. e5 e4', 0],
    ['1. e4 e5 2. Ke3 Nc6', 2],
    ['1. e4 e5 2. -- Nc6', 2],
  ])('%j plays %i moves and keeps what it played', (pgn, count) => {
    const tree = new MoveTree();
    expect(tree.loadPgnMoves(pgn)).toBe(count);
    expect(tree.nodes.size).toBe(count + 1);
  });

  it('starts a fresh tree from a playable FEN tag and writes it back', () => {
    const fen = '4k3/8/8/8/8/8/4P3/4K3 w - - 0 40';
    const tree = new MoveTree();
    expect(tree.loadPgnMoves(`[SetUp "1"]\n[FEN "${fen}"]\n\n40. e4 Kd7 *`)).toBe(2);
    expect(tree.root.fen).toBe(fen);
    expect(tree.toPgn()).toBe(`[SetUp "1"]\n[FEN "${fen}"]\n\n40. e4 Kd7 *`);
  });

  it.each([
    ['unreadable', 'not a fen'],
    ['unplayable', '8/8/8/8/8/8/8/8 w - - 0 1'],
  ])('ignores an %s FEN tag', (_kind, fen) => {
    const tree = new MoveTree();
    expect(tree.loadPgnMoves(`[FEN "${fen}"]\n\n1. e4 *`)).toBe(1);
    expect(tree.root.fen).toBe(START_FEN);
  });

  it('ignores the FEN tag once the tree has moves, and applies it even if no move plays', () => {
    const tree = treeOf('d4');
    tree.loadPgnMoves('[FEN "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"]\n\n1. d5 *');
    expect(tree.root.fen).toBe(START_FEN);

    const fresh = new MoveTree();
    expect(fresh.loadPgnMoves('[FEN "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"]\n\n1. d4 *')).toBe(0);
    expect(fresh.root.fen).toBe('4k3/8/8/8/8/8/4P3/4K3 w - - 0 1');
    expect(fresh.playSan('e4')?.fen).toBe('4k3/8/8/8/4P3/8/8/4K3 b - - 0 1');
  });
});
