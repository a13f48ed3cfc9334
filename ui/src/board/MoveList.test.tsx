import { render } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import { MoveTree } from '../chess/tree';
import { MoveList, moveListRows } from './MoveList';

function rowTexts(container: Element): string[] {
  return [...container.querySelectorAll('[data-testid="move-list"] > div')].map((row) =>
    [...row.children]
      .map((c) => c.textContent)
      .join(' ')
      .trim(),
  );
}

describe('moveListRows', () => {
  it.each([
    [[], []],
    [['e4'], [{ number: 1, first: 'e4', second: null }]],
    [
      ['e4', 'e5', 'Nf3'],
      [
        { number: 1, first: 'e4', second: 'e5' },
        { number: 2, first: 'Nf3', second: null },
      ],
    ],
  ])('%j', (sans, rows) => {
    expect(moveListRows(sans)).toEqual(rows);
  });
});

describe('MoveList', () => {
  it('numbers rows from 1 and puts Black first when Black moved first', () => {
    const tree = new MoveTree('r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 30');
    for (const uci of ['e8g8', 'e1c1', 'a8d8']) expect(tree.playUci(uci)).not.toBeNull();
    const sans = tree.getPathToCurrent().map((n) => n.san!);
    const { container } = render(<MoveList sans={sans} notation="en" placeholder="-" />);
    expect(rowTexts(container)).toEqual(['1. O-O O-O-O', '2. Rad8']);
  });

  it('shows moves in French letters with the "fr" notation', () => {
    const { container } = render(
      <MoveList sans={['Nf3', 'd5', 'Bb5+']} notation="fr" placeholder="-" />,
    );
    expect(rowTexts(container)).toEqual(['1. Cf3 d5', '2. Fb5+']);
  });

  it('shows the placeholder without moves', () => {
    const { container } = render(
      <MoveList sans={[]} notation="fr" placeholder="La partie commence." />,
    );
    expect(container.textContent).toBe('La partie commence.');
  });
});
