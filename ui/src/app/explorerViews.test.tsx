import { signal } from '@preact/signals';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ExplorerTab } from '../analysis/ExplorerTab';
import { START_FEN } from '../chess/position';
import type { SavedGame } from '../savedGames/library';
import { savedGame } from '../savedGames/testing/libraryTestGames';
import { pagePort } from '../platform/explorerWorker';
import { EMPTY_TEXT } from '../explorer/explorerText';
import { ExplorerSync } from './explorerSync';
import { OpeningsCard } from './OpeningsCard';

afterEach(cleanup);

const LIBRARY: SavedGame[] = [
  savedGame('a', {
    timestamp: Date.UTC(2025, 2, 12, 12),
    whiteName: 'Zoé',
    blackName: 'Bot',
    playerColor: 'white',
    playerResult: 'win',
    pgn: '1. e4 e5 2. Nf3',
  }),
  savedGame('b', {
    timestamp: Date.UTC(2025, 2, 13, 12),
    whiteName: 'Bot',
    blackName: 'Zoé',
    playerColor: 'black',
    playerResult: 'draw',
    pgn: '1. e4 c5',
  }),
  savedGame('c', {
    timestamp: 0,
    mode: 'imported',
    whiteName: 'Anand',
    blackName: 'Kasparov',
    pgn: '[Result "0-1"]\n\n1. d4 d5 0-1',
  }),
];

function started(list = LIBRARY) {
  const sync = new ExplorerSync(signal<readonly SavedGame[]>(list), pagePort);
  sync.start();
  return sync;
}

describe('explorer views', () => {
  it('shows the build, then the moves with counts, bars and scores; rows and games act', async () => {
    const sync = started();
    const onPlay = vi.fn();
    const onOpenGame = vi.fn();
    const view = render(
      <ExplorerTab
        explorer={sync}
        fen={START_FEN}
        notation="fr"
        onPlay={onPlay}
        onOpenGame={onOpenGame}
      />,
    );
    // Before the first reply the build is still on.
    expect(screen.getByText("Préparation de l'explorateur : 0 / 3 parties")).toBeTruthy();
    const moves = await screen.findByTestId('explorer-moves', {}, { timeout: 5000 });
    const rows = [...moves.querySelectorAll('button')].map((b) => b.textContent);
    expect(rows).toEqual(['e42 parties75\u00a0%', 'd41 partie0\u00a0%']);
    fireEvent.click(moves.querySelector('button')!);
    expect(onPlay).toHaveBeenCalledWith('e2e4');
    const games = screen.getByTestId('explorer-games').querySelectorAll('button');
    expect([...games].map((b) => b.textContent)).toEqual([
      'Bot – Zoé½-½13/03/2025',
      'Zoé – Bot1-012/03/2025',
      'Anand – Kasparov0-1',
    ]);

    fireEvent.click(screen.getByRole('button', { name: 'Noirs' }));
    await waitFor(() =>
      expect(screen.getByTestId('explorer-moves').textContent).toBe('e41 partie50\u00a0%'),
    );
    fireEvent.click(screen.getByRole('button', { name: 'Importée' }));
    await waitFor(() => expect(screen.getByText(EMPTY_TEXT)).toBeTruthy());
    fireEvent.click(screen.getByRole('button', { name: 'Les deux' }));
    await waitFor(() =>
      expect(screen.getByTestId('explorer-moves').textContent).toBe('d41 partie0\u00a0%'),
    );

    // A game's entry opens it where it reached the position shown.
    view.rerender(
      <ExplorerTab
        explorer={sync}
        fen="rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2"
        notation="fr"
        onPlay={onPlay}
        onOpenGame={onOpenGame}
      />,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Toutes' }));
    await waitFor(() =>
      expect(screen.getByTestId('explorer-moves').textContent).toBe('Cf31 partie100\u00a0%'),
    );
    fireEvent.click(screen.getByTestId('explorer-games').querySelector('button')!);
    expect(onOpenGame).toHaveBeenCalledWith('a', 2);
    sync.dispose();
  });

  it('sums the first moves in "Tes ouvertures"', async () => {
    const sync = started();
    render(<OpeningsCard explorer={sync} notation="en" />);
    await waitFor(
      () =>
        expect(screen.getByTestId('openings-card').querySelectorAll('[data-opening]').length).toBe(
          2,
        ),
      { timeout: 5000 },
    );
    const lines = [...screen.getByTestId('openings-card').querySelectorAll('[data-opening]')];
    expect(lines.map((l) => l.textContent)).toEqual([
      '1. e41 partie100\u00a0%',
      '1. e4 c51 partie50\u00a0%',
    ]);
    sync.dispose();
  });
});
