import { cleanup, fireEvent, render } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Classification } from '../chess/classify';
import { MoveTree } from '../chess/tree';
import { MoveTreeView } from './MoveTreeView';
import { reviewOf } from './testing/reviewFixture';

afterEach(cleanup);

/** Plays lines of SAN from the root; the first line is the main one. */
function treeOf(...lines: string[][]): MoveTree {
  const tree = new MoveTree();
  for (const line of lines) {
    tree.goToStart();
    for (const san of line) tree.playSan(san);
  }
  return tree;
}

const words = (el: Element | null | undefined) =>
  (el?.textContent ?? '').replace(/\s+/g, ' ').trim();

function view(tree: MoveTree, extra: Partial<Parameters<typeof MoveTreeView>[0]> = {}) {
  const onSelect = vi.fn();
  const { container } = render(
    <MoveTreeView
      tree={tree}
      review={null}
      currentId={tree.current.id}
      notation="fr"
      onSelect={onSelect}
      {...extra}
    />,
  );
  const box = container.querySelector('[data-testid="move-tree"]')!;
  const blocks = [...box.querySelectorAll(':scope > div')].map(words);
  return { box, blocks, onSelect };
}

describe('MoveTreeView', () => {
  it.each<[string, string[][], string, string[]]>([
    ['a plain game', [['e4', 'e5', 'Nf3']], '1. e4 e5 2. Cf3', []],
    [
      'a Black alternative, its own numbers, then the main line numbered again',
      [
        ['e4', 'e5', 'Nf3'],
        ['e4', 'c5', 'Nf3', 'd6'],
      ],
      '1. e4 e5 c5 2. Cf3 d6 2. Cf3',
      ['c5 2. Cf3 d6'],
    ],
    [
      'a White alternative: the reply after it carries "1..."',
      [
        ['e4', 'e5'],
        ['d4', 'd5'],
      ],
      '1. e4 d4 d5 1... e5',
      ['d4 d5'],
    ],
    [
      'a variation inside a variation',
      [
        ['e4', 'e5', 'Nf3'],
        ['e4', 'c5', 'Nf3'],
        ['e4', 'c5', 'Nc3'],
      ],
      '1. e4 e5 c5 2. Cf3 Cc3 2. Cf3',
      ['c5 2. Cf3 Cc3'],
    ],
  ])('draws %s', (_name, lines, text, blocks) => {
    const tree = treeOf(...lines);
    const v = view(tree);
    expect(words(v.box)).toBe(text);
    expect(v.blocks).toEqual(blocks);
  });

  it('marks the current move and selects the clicked one', () => {
    const tree = treeOf(['e4', 'e5'], ['e4', 'c5']);
    const c5 = tree.current;
    const v = view(tree);
    const current = v.box.querySelector('[data-current]')!;
    expect([words(current), current.className]).toEqual(['c5', expect.stringContaining('amber')]);
    fireEvent.click(v.box.querySelector(`[data-node="${tree.root.children[0]}"]`)!);
    expect(v.onSelect).toHaveBeenCalledWith(tree.root.children[0]);
    expect(c5.ply).toBe(2);
  });

  it('moves the highlight with the current move, and draws moves added later', async () => {
    const tree = treeOf(['e4', 'e5']);
    const props = { tree, review: null, notation: 'fr' as const, onSelect: () => {} };
    const { container, rerender } = render(<MoveTreeView {...props} currentId={tree.current.id} />);
    const marked = () => words(container.querySelector('[data-current]'));
    expect(marked()).toBe('e5');
    tree.goBack();
    rerender(<MoveTreeView {...props} currentId={tree.current.id} />);
    await vi.waitFor(() => expect(marked()).toBe('e4'));
    tree.playSan('c5');
    rerender(<MoveTreeView {...props} currentId={tree.current.id} />);
    await vi.waitFor(() => expect(marked()).toBe('c5'));
    expect(words(container)).toBe('1. e4 e5 c5');
  });

  it('dots the reviewed mistakes of the main line only', () => {
    const game = '1. e4 e5 2. Nf3 Nc6 *';
    const marks: Record<number, Classification> = {
      1: 'best',
      2: 'mistake',
      3: 'great',
      4: 'missed_win',
    };
    const tree = new MoveTree();
    tree.loadPgnMoves(game);
    tree.goToStart();
    tree.goForward();
    tree.playSan('c5'); // a variation at the reviewed mistake's ply
    const v = view(tree, { review: reviewOf(game, marks) });
    const dotted = [...v.box.querySelectorAll('button')]
      .filter((b) => b.querySelector('span[aria-hidden]'))
      .map((b) => [words(b), (b.querySelector('span') as HTMLElement).style.background]);
    expect(dotted).toEqual([
      ['e5?', 'rgb(249, 115, 22)'],
      ['Cf3!', 'rgb(96, 165, 250)'],
      ['Cc6?', 'rgb(225, 29, 72)'],
    ]);
  });
});

describe('MoveTreeView of an annotated game', () => {
  const STUDY =
    '{ Une ouverture classique. } 1. e4! { [%clk 0:03:00] Le centre. } 1... e5 (1... c5?! { [%cal Gc5d4] } 2. Nf3) 2. Nf3 $14 { [%eval 0.3] } 2... Nc6 *';
  const read = () => {
    const tree = new MoveTree();
    tree.loadPgnMoves(STUDY);
    return tree;
  };

  it('shows the comments in the flow, commands left out, and the marks as glyphs', () => {
    const { box } = view(read());
    expect([...box.querySelectorAll('[data-comment]')].map(words)).toEqual([
      'Une ouverture classique.',
      'Le centre.',
    ]);
    expect([...box.querySelectorAll('[data-nag]')].map((el) => el.textContent)).toEqual([
      '!',
      '?!',
      '⩲',
    ]);
    // After a comment, Black's move takes its number again.
    expect(words(box)).toContain('Le centre. 1... e5');
  });

  it('edits a move from its right-click menu: comment, mark, promote, delete', () => {
    const tree = read();
    const onEdit = vi.fn();
    const { box } = view(tree, { onEdit });
    const c5 = box.querySelector(
      `[data-node="${tree.getNode(tree.getNode('n1')!.children[1])!.id}"]`,
    )!;
    fireEvent.contextMenu(c5);
    const menu = () => document.querySelector('[data-testid="move-menu"]');
    expect([...menu()!.querySelectorAll('[role="menuitem"]')].map(words)).toEqual([
      'Commenter',
      'Annoter',
      'Promouvoir la variante',
      "Supprimer à partir d'ici",
    ]);
    fireEvent.click(menu()!.querySelectorAll('[role="menuitem"]')[1]);
    fireEvent.click(menu()!.querySelector('[aria-label="Coup brillant"]')!);
    expect(onEdit).toHaveBeenLastCalledWith(c5.getAttribute('data-node'), { kind: 'mark', nag: 3 });
    expect(menu()).toBeNull();

    fireEvent.contextMenu(c5);
    fireEvent.click(menu()!.querySelectorAll('[role="menuitem"]')[0]);
    const field = menu()!.querySelector('textarea')!;
    fireEvent.input(field, { target: { value: 'La sicilienne.' } });
    fireEvent.submit(menu()!.querySelector('form')!);
    expect(onEdit).toHaveBeenLastCalledWith(c5.getAttribute('data-node'), {
      kind: 'comment',
      text: 'La sicilienne.',
    });
  });

  it('opens no menu when the list is not editable', () => {
    const tree = read();
    const { box } = view(tree);
    fireEvent.contextMenu(box.querySelector('[data-node="n1"]')!);
    expect(document.querySelector('[data-testid="move-menu"]')).toBeNull();
  });
});
