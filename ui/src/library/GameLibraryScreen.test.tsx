import { cleanup, fireEvent, render, screen, within } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { GameLibraryScreen } from './GameLibraryScreen';
import { GameRow } from '../ui/GameRow';
import { savedGame } from '../savedGames/testing/libraryTestGames';

afterEach(cleanup);

const noop = () => {};

describe('GameRow', () => {
  it('shows the sides, then source, result, label, opening, accuracy and date in order', () => {
    const game = savedGame('mp_9', {
      mode: 'multiplayer',
      whiteName: 'Alice',
      blackName: 'Bruno',
      playerResult: 'loss',
      resultLabel: 'Mat',
      openingName: 'Partie Italienne',
      accuracy: { white: 91.5, black: 78 },
    });
    const { container } = render(<GameRow game={game} onAnalyze={noop} onResume={noop} />);
    const [first, second] = container.querySelectorAll('.min-w-0.flex-1 > div');
    expect(first.textContent).toBe('AlicecontreBruno');
    expect([...second.children].map((c) => c.textContent)).toEqual([
      'Multi',
      'Défaite',
      'Mat',
      'Partie Italienne',
      'Précision 91,5\u00a0% / 78\u00a0%',
      '12/03/2025 18:04:00',
    ]);
    expect(screen.queryByTitle('Supprimer cette partie')).toBeNull();
  });

  it.each([
    [
      'an unfinished bot game with its bot',
      { inProgress: true, bot: { elo: 1400, playstyle: 'human_balanced' } },
      'Reprendre',
    ],
    ['an unfinished bot game without its bot', { inProgress: true }, 'Analyser'],
    [
      'a finished bot game',
      { playerResult: 'win' as const, bot: { elo: 800, playstyle: 'x' } },
      'Analyser',
    ],
  ])('offers the right action for %s', (_, extra, label) => {
    const game = savedGame('bot_1', extra);
    const onAnalyze = vi.fn();
    const onResume = vi.fn();
    render(<GameRow game={game} onAnalyze={onAnalyze} onResume={onResume} onDelete={noop} />);
    fireEvent.click(screen.getByRole('button', { name: label }));
    expect((label === 'Reprendre' ? onResume : onAnalyze).mock.calls).toEqual([[game]]);
    expect(screen.getByTitle('Supprimer cette partie')).toBeTruthy();
  });
});

describe('GameLibraryScreen', () => {
  const many = Array.from({ length: 70 }, (_, i) =>
    savedGame(`g${i}`, {
      mode: i % 2 ? 'imported' : 'bot',
      whiteName: `Blanc ${i}`,
      openingName: i === 7 ? 'Gambit Dame' : undefined,
    }),
  );

  function show(
    confirm: (m: string) => boolean | Promise<boolean> = vi.fn(() => true),
    onDelete = vi.fn(),
  ) {
    render(
      <GameLibraryScreen
        games={many}
        onAnalyze={noop}
        onResume={noop}
        onDelete={onDelete}
        confirm={confirm}
      />,
    );
    return { confirm, onDelete };
  }
  const rows = () => screen.queryAllByTitle('Supprimer cette partie').length;

  it('shows 30 rows at a time until all are shown', () => {
    show();
    expect(screen.getByRole('heading').textContent).toBe('Mes parties (70)');
    expect(rows()).toBe(30);
    fireEvent.click(screen.getByRole('button', { name: 'Afficher plus' }));
    expect(rows()).toBe(60);
    fireEvent.click(screen.getByRole('button', { name: 'Afficher plus' }));
    expect(rows()).toBe(70);
    expect(screen.queryByRole('button', { name: 'Afficher plus' })).toBeNull();
  });

  it('counts and lists only what passes the chip and the search', () => {
    show();
    const chips = within(screen.getByRole('group'));
    expect(chips.getAllByRole('button').map((b) => b.textContent)).toEqual([
      'Toutes',
      'Bot',
      'Multi',
      'Chess.com',
      'Importée',
    ]);
    expect(chips.getByRole('button', { name: 'Toutes' }).getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(chips.getByRole('button', { name: 'Importée' }));
    expect(screen.getByRole('heading').textContent).toBe('Mes parties (35)');
    fireEvent.input(screen.getByPlaceholderText('Joueur ou ouverture'), {
      target: { value: 'gambit' },
    });
    expect(screen.getByRole('heading').textContent).toBe('Mes parties (1)');
    fireEvent.click(chips.getByRole('button', { name: 'Multi' }));
    expect(screen.getByRole('heading').textContent).toBe('Mes parties (0)');
    expect(
      screen.getByText('Aucune partie ici. Chaque partie jouée est enregistrée automatiquement.'),
    ).toBeTruthy();
  });

  it.each([
    [true, [['g0']]],
    [false, []],
  ])('deletes after confirmation only (confirmed: %s)', async (answer, calls) => {
    // The screen awaits this same answer before the test does, so it has acted by then.
    const reply = Promise.resolve(answer);
    const { confirm, onDelete } = show(vi.fn(() => reply));
    fireEvent.click(screen.getAllByTitle('Supprimer cette partie')[0]);
    await reply;
    expect(confirm).toHaveBeenCalledWith('Supprimer cette partie ?');
    expect(onDelete.mock.calls).toEqual(calls);
  });
});
