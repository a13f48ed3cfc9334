import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { parsePgn, type Node, type PgnNodeData } from 'chessops/pgn';
import { describe, expect, it } from 'vitest';
import { readGameText } from './gameText';
import { droppedText, MAX_PGN_CHARS } from './pgnRead';
import { MoveTree } from './tree';

const fixture = (name: string) =>
  readFileSync(resolve(process.cwd(), 'src/chess/fixtures', name), 'utf8');
const STUDIES = ['study-italian.pgn', 'study-clock.pgn'];

/** Everything a reader keeps of a game as chessops reads it, spacing aside. */
function contents(text: string) {
  const [game] = parsePgn(text, () => new Map());
  const moves: unknown[] = [];
  const walk = (node: Node<PgnNodeData>, depth: number) => {
    node.children.forEach((child, i) => {
      const d = child.data;
      moves.push([
        depth + (i > 0 ? 1 : 0),
        d.san,
        d.nags ?? [],
        d.comments ?? [],
        d.startingComments ?? [],
      ]);
      walk(child, depth + (i > 0 ? 1 : 0));
    });
  };
  walk(game.moves, 0);
  return { tags: [...game.headers], comments: game.comments ?? [], moves };
}

function read(text: string): MoveTree {
  const tree = new MoveTree();
  tree.loadPgnMoves(text);
  return tree;
}

describe('annotated games read and written back', () => {
  it.each(STUDIES)('%s keeps every move, variation, comment, mark and tag', (name) => {
    const text = fixture(name);
    const written = read(text).toPgn();
    expect(contents(written)).toEqual(contents(text));
    // Written twice, the text no longer changes.
    expect(read(written).toPgn()).toBe(written);
  });

  it('reads the Italian study with its variations in place and in order', () => {
    const tree = read(fixture('study-italian.pgn'));
    const [e4] = tree.root.children.map((id) => tree.getNode(id)!);
    expect(tree.root.comments).toEqual([
      'Une attaque célèbre : les Blancs sacrifient un cavalier pour exposer le roi noir. [%csl Gf7]',
    ]);
    expect(e4.san).toBe('e4');
    const ng5 = tree.getMainlineNodes()[6];
    expect(ng5.comments).toEqual(['[%cal Gg5f7,Gc4f7] Les deux pièces visent f7.']);
    const [d5, bc5] = ng5.children.map((id) => tree.getNode(id)!);
    expect([d5.san, bc5.san, bc5.nags, bc5.comments]).toEqual([
      'd5',
      'Bc5',
      [5],
      ['Le contre de Traxler.'],
    ]);
    // 5. Nxf7 with its own alternative 5. Bxf7+, which holds 6. Bb3 (6. Bd5 Rf8) 6... Rf8.
    const [nxf7, bxf7] = bc5.children.map((id) => tree.getNode(id)!);
    expect([nxf7.san, bxf7.san]).toEqual(['Nxf7', 'Bxf7+']);
    const ke7 = tree.getNode(bxf7.children[0])!;
    expect(ke7.children.map((id) => tree.getNode(id)!.san)).toEqual(['Bb3', 'Bd5']);
    expect(tree.getNode(tree.getNode(nxf7.children[0])!.id)!.nags).toEqual([13]);
    const last = tree.getMainlineNodes().at(-1)!;
    expect([last.san, last.nags, tree.current.id]).toEqual(['Nxd5', [18], last.id]);
    expect(tree.tags.map(([n]) => n)).toEqual([
      'Event',
      'Site',
      'Result',
      'Variant',
      'ECO',
      'Opening',
      'Annotator',
      'UTCDate',
      'UTCTime',
    ]);
  });

  it('keeps two comments after a move and the commands as written', () => {
    const tree = read(fixture('study-clock.pgn'));
    const bg5 = tree.getMainlineNodes()[12];
    expect(bg5.san).toBe('Bg5');
    expect(bg5.nags).toEqual([4]);
    expect(bg5.comments).toEqual(['[%eval -2.4] [%clk 0:02:40]', 'Oubli : le cavalier e4 arrive.']);
    expect(tree.toPgn()).toContain(
      '7. Bg5 $4 { [%eval -2.4] [%clk 0:02:40] } { Oubli : le cavalier e4 arrive. } 7... Ne4 $19',
    );
    expect(tree.toPgn().endsWith(' 0-1')).toBe(true);
  });

  it.each([
    ['!', 1],
    ['?', 2],
    ['!!', 3],
    ['??', 4],
    ['!?', 5],
    ['?!', 6],
    ['$1', 1],
    ['$6', 6],
    ['$14', 14],
    ['$255', 255],
  ])('reads the mark %s as NAG %i and writes it as $n', (mark, nag) => {
    const tree = read(`1. e4${mark} e5 *`);
    expect(tree.getMainlineNodes()[0].nags).toEqual([nag]);
    expect(tree.toPgn()).toBe(`1. e4 $${nag} e5 *`);
  });

  it('nests variations to any depth, comments before a variation move included', () => {
    const text =
      '{ Partie. } 1. e4 (1. d4 { A } d5 (1... Nf6 2. c4 (2. Nf3 g6 (2... e6 { profond } 3. g3)) 2... e6)) 1... c5 (1... e5 2. Nf3) (1... { Française } e6) 2. Nf3 *';
    const tree = read(text);
    expect(tree.root.comments).toEqual(['Partie.']);
    const e6 = tree.getNode(tree.getNode(tree.root.children[0])!.children[2])!;
    expect([e6.san, e6.startComments]).toEqual(['e6', ['Française']]);
    expect(contents(tree.toPgn())).toEqual(contents(text));
    expect(tree.toPgn()).toBe(
      '{ Partie. } 1. e4 (1. d4 { A } 1... d5 (1... Nf6 2. c4 (2. Nf3 g6 (2... e6 { profond } 3. g3)) 2... e6)) 1... c5 (1... e5 2. Nf3) ({ Française } 1... e6) 2. Nf3 *',
    );
  });
});

describe('moves that cannot be played', () => {
  it.each([
    [
      'in a variation, the rest of it only',
      '1. e4 e5 (1... c5 2. Nf3 Qxh8 3. d4 (3. c3)) (1... d5) 2. Nf3 *',
      3,
      3,
      'e4 e5 (c5 Nf3) (d5) Nf3',
    ],
    [
      'at the start of a nested variation',
      '1. e4 e5 (1... c5 2. Nf3 (2. Ke3 d6) d6) 2. Nf3 *',
      3,
      2,
      'e4 e5 (c5 Nf3 d6) Nf3',
    ],
    [
      'on the main line, with the variations after it',
      '1. e4 e5 2. Ke3 (2. Nf3) Nc6 (2... d6 3. d4) 3. Nf3 *',
      2,
      3,
      'e4 e5',
    ],
  ])('%s', (_name, text, moves, dropped, shape) => {
    const tree = new MoveTree();
    const result = tree.readPgn(text);
    expect([result.moves, result.dropped]).toEqual([moves, dropped]);
    const line = (id: string): string => {
      const node = tree.getNode(id)!;
      const [main, ...alts] = node.children;
      const parts = alts.map(
        (a) => `(${[tree.getNode(a)!.san, line(a)].filter(Boolean).join(' ')})`,
      );
      if (main === undefined) return '';
      return [tree.getNode(main)!.san, ...parts, line(main)].filter(Boolean).join(' ');
    };
    expect(line(tree.rootId)).toBe(shape);
  });

  it('tells how many variation moves were left out', () => {
    const game = readGameText('1. e4 e5 (1... c5 2. Nf3 Qxh8 3. d4) 2. Nf3 *');
    expect([game.moves, game.dropped, game.stopped]).toEqual([3, 2, null]);
    expect(droppedText(game.dropped)).toBe('2 coup(s) illisible(s) ignoré(s) dans les variantes.');
    expect(droppedText(0)).toBeNull();
  });
});

describe('starting positions and sizes', () => {
  it('numbers a game from a FEN with Black to move at 12 and reads it back', () => {
    const fen = 'r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 3 12';
    const text = `[Event "Étude"]\n[SetUp "1"]\n[FEN "${fen}"]\n\n12... Nf6 (12... Bc5 13. c3) 13. Nc3 { Quatre cavaliers. } 13... Bb4 *`;
    const tree = read(text);
    expect(tree.root.fen).toBe(fen);
    expect(tree.toPgn()).toBe(text);
  });

  it('reads a 1 MB study and refuses a larger text unread', () => {
    const game = fixture('study-italian.pgn');
    const body = game.slice(game.indexOf('\n\n') + 2).replace(/ \*\s*$/, '');
    const lines = `({ ${'commentaire '.repeat(80)}} ${body}) `;
    const big = `${game.slice(0, game.indexOf('\n\n'))}\n\n1. d4 ${lines.repeat(Math.ceil(1_000_000 / lines.length))}*`;
    expect(big.length).toBeGreaterThan(1_000_000);
    const tree = new MoveTree();
    const result = tree.readPgn(big);
    expect([result.moves, result.tooLarge]).toEqual([1, false]);
    expect(tree.root.children.length).toBeGreaterThan(500);
    const huge = new MoveTree().readPgn(`${big}${' '.repeat(MAX_PGN_CHARS)}`);
    expect([huge.moves, huge.tooLarge]).toEqual([0, true]);
  });
});
