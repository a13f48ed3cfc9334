import { act, cleanup, fireEvent, render, screen } from '@testing-library/preact';
import type { Api } from 'chessground/api';
import type { Config } from 'chessground/config';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { BoardView, type BoardViewProps } from './BoardView';

// The real widget; jsdom cannot make trusted pointer events, so let it accept ours.
const widgets: Api[] = [];
vi.mock('chessground', async (original) => {
  const real = await original<typeof import('chessground')>();
  return {
    ...real,
    Chessground: (el: HTMLElement, config: Config) => {
      const api = real.Chessground(el, { ...config, trustAllEvents: true });
      const set = api.set;
      api.set = vi.fn(set) as Api['set'];
      widgets.push(api);
      return api;
    },
  };
});

const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
const AFTER_E4 = 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1';
const PROMO_WHITE = '8/4P1k1/8/8/8/8/6K1/8 w - - 0 1';
const PROMO_BLACK = '8/6K1/8/8/8/8/3p2k1/8 b - - 0 1';

const SIZE = 400;
beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(
    () => ({ left: 0, top: 0, width: SIZE, height: SIZE, right: SIZE, bottom: SIZE }) as DOMRect,
  );
});
afterEach(() => {
  cleanup();
  widgets.length = 0;
  vi.restoreAllMocks();
});

/** Centre of a square, White at the bottom. */
function at(square: string) {
  const file = square.charCodeAt(0) - 97;
  const rank = Number(square[1]);
  return { clientX: file * 50 + 25, clientY: (8 - rank) * 50 + 25, buttons: 1 };
}

const frame = () => new Promise((r) => setTimeout(r, 40));

async function drag(from: string, to: string) {
  const board = document.querySelector('cg-board')!;
  await act(async () => {
    fireEvent.mouseDown(board, at(from));
    fireEvent.mouseMove(document, at(to));
    await frame();
    fireEvent.mouseUp(document, at(to));
    await frame();
  });
}

function props(over: Partial<BoardViewProps> = {}): BoardViewProps {
  return {
    fen: START,
    turnColor: 'white',
    orientation: 'white',
    dests: new Map([
      ['e2', ['e3', 'e4']],
      ['g1', ['f3', 'h3']],
    ]),
    isCheck: false,
    theme: 'emerald',
    coordinates: true,
    showDests: true,
    highlightLastMove: true,
    animationMs: 0,
    autoQueen: false,
    onMove: vi.fn(),
    ...over,
  };
}

const pieceAt = (square: string) => widgets[0].state.pieces.get(square as never);

describe('BoardView moves', () => {
  it('reports a move of the side to move as UCI text', async () => {
    const p = props();
    render(<BoardView {...p} />);
    await drag('e2', 'e4');
    expect(p.onMove).toHaveBeenCalledWith('e2e4');
  });

  it.each([
    ['both, White to move, Black piece', { movableColor: 'both' as const }, 'e7', 'e5'],
    ['none', { movableColor: 'none' as const }, 'e2', 'e4'],
    ['black only', { movableColor: 'black' as const }, 'e2', 'e4'],
  ])('moves nothing with %s', async (_, over, from, to) => {
    const dests = new Map([
      ['e2', ['e4']],
      ['e7', ['e5']],
    ]);
    const p = props({ ...over, dests });
    render(<BoardView {...p} />);
    await drag(from, to);
    expect(p.onMove).not.toHaveBeenCalled();
    // The piece springs back.
    expect(pieceAt(from)?.role).toBe('pawn');
    expect(pieceAt(to)).toBeUndefined();
  });

  it('promotes to a queen at once with the automatic queen', async () => {
    const p = props({ fen: PROMO_WHITE, dests: new Map([['e7', ['e8']]]), autoQueen: true });
    render(<BoardView {...p} />);
    await drag('e7', 'e8');
    expect(p.onMove).toHaveBeenCalledWith('e7e8q');
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it.each([
    ['white', PROMO_WHITE, 'e7', 'e8', ['♕︎', '♘︎', '♖︎', '♗︎']],
    ['black', PROMO_BLACK, 'd2', 'd1', ['♛︎', '♞︎', '♜︎', '♝︎']],
  ])('asks %s for the piece and reports the choice', async (color, fen, from, to, symbols) => {
    const p = props({
      fen,
      turnColor: color as 'white' | 'black',
      dests: new Map([[from, [to]]]),
    });
    render(<BoardView {...p} />);
    await drag(from, to);
    expect(p.onMove).not.toHaveBeenCalled();
    const dialog = screen.getByRole('dialog', { name: 'Choisir la pièce de promotion' });
    const buttons = [...dialog.querySelectorAll('button')];
    expect(buttons.map((b) => b.textContent)).toEqual(
      ['Dame', 'Cavalier', 'Tour', 'Fou'].map((label, i) => symbols[i] + label),
    );
    fireEvent.click(screen.getByRole('button', { name: /Cavalier/ }));
    expect(p.onMove).toHaveBeenCalledWith(`${from}${to}n`);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('cancelling the picker reports nothing and puts the pawn back', async () => {
    const p = props({ fen: PROMO_WHITE, dests: new Map([['e7', ['e8']]]) });
    const { container } = render(<BoardView {...p} />);
    await drag('e7', 'e8');
    expect(pieceAt('e8')?.role).toBe('pawn');
    // A click on the card itself does not cancel.
    fireEvent.click(screen.getByRole('dialog'));
    expect(screen.getByRole('dialog')).toBeTruthy();
    fireEvent.click(container.querySelector('.pf-promotion')!);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(p.onMove).not.toHaveBeenCalled();
    expect(pieceAt('e7')?.role).toBe('pawn');
    expect(pieceAt('e8')).toBeUndefined();
    // Escape cancels too.
    await act(async () => {
      await frame();
    });
    await drag('e7', 'e8');
    expect(document.activeElement?.textContent).toContain('Dame');
    fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(pieceAt('e7')?.role).toBe('pawn');
    // And the pawn can be played again once the board has redrawn.
    await act(async () => {
      await frame();
    });
    await drag('e7', 'e8');
    expect(screen.getByRole('dialog')).toBeTruthy();
  });
});

describe('BoardView updates', () => {
  it('makes one widget update per input change and never rebuilds the widget', async () => {
    const p = props();
    const { rerender } = render(<BoardView {...p} />);
    const api = widgets[0];
    const set = api.set as ReturnType<typeof vi.fn>;
    // Same inputs, new but equal map and shape list: nothing to do.
    rerender(<BoardView {...p} dests={new Map(p.dests)} autoShapes={[]} />);
    expect(set).not.toHaveBeenCalled();

    rerender(
      <BoardView
        {...p}
        fen={AFTER_E4}
        turnColor="black"
        lastMove={['e2', 'e4']}
        dests={new Map()}
      />,
    );
    expect(set).toHaveBeenCalledTimes(1);
    expect(set.mock.calls[0][0]).toMatchObject({
      fen: AFTER_E4,
      turnColor: 'black',
      lastMove: ['e2', 'e4'],
      movable: { free: false, color: 'black', showDests: true },
    });
    expect(widgets).toHaveLength(1);
    expect(pieceAt('e4')?.color).toBe('white');
  });

  it('replaces only the program shapes when they alone change', () => {
    const p = props();
    const { rerender } = render(<BoardView {...p} />);
    const api = widgets[0];
    const setAuto = vi.spyOn(api, 'setAutoShapes');
    rerender(<BoardView {...p} autoShapes={[{ orig: 'e2', dest: 'e4', brush: 'green' }]} />);
    expect(setAuto).toHaveBeenCalledWith([{ orig: 'e2', dest: 'e4', brush: 'green' }]);
    expect(api.set).not.toHaveBeenCalled();
    expect(api.state.drawable.autoShapes).toHaveLength(1);
  });

  it('draws coordinates only when built with them, and the theme colours', () => {
    const { container, unmount } = render(<BoardView {...props({ theme: 'ocean' })} />);
    expect(container.querySelectorAll('coords')).toHaveLength(2);
    const board = container.querySelector<HTMLElement>('.pf-board')!;
    expect(board.style.getPropertyValue('--pf-dark')).toBe('#4a7fa5');
    unmount();
    const again = render(<BoardView {...props({ coordinates: false, theme: 'nope' })} />);
    expect(again.container.querySelectorAll('coords')).toHaveLength(0);
    const fallback = again.container.querySelector<HTMLElement>('.pf-board')!;
    expect(fallback.style.getPropertyValue('--pf-dark')).toBe('#4c8465');
  });
});
