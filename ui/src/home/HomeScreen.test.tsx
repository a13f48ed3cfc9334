import { cleanup, fireEvent, render, within } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { HomeScreen, type HomeScreenProps } from './HomeScreen';
import type { SavedGame } from '../savedGames/library';
import { DEFAULT_SETTINGS } from '../preferences/settings';

const game = (id: string, extra: Partial<SavedGame> = {}): SavedGame => ({
  id,
  timestamp: 0,
  playedAt: '',
  mode: 'imported',
  whiteName: `W-${id}`,
  blackName: `B-${id}`,
  resultLabel: 'Importée',
  pgn: '1. e4',
  ...extra,
});

function renderHome(games: SavedGame[], patch: Partial<HomeScreenProps> = {}) {
  const props: HomeScreenProps = {
    displayName: 'Léa',
    settings: { ...DEFAULT_SETTINGS },
    games,
    roomCode: '',
    onRoomCode: vi.fn(),
    updateSettings: vi.fn(),
    onStartBot: vi.fn(),
    onCreateRoom: vi.fn(),
    onJoinRoom: vi.fn(),
    onImportPgn: vi.fn(),
    onAnalyze: vi.fn(),
    onResume: vi.fn(),
    onShowAll: vi.fn(),
    ...patch,
  };
  return { ...render(<HomeScreen {...props} />), props };
}

const rowNames = (el: HTMLElement) =>
  [...el.querySelectorAll('span.truncate, span.break-words')]
    .map((s) => s.textContent)
    .filter((t) => t?.startsWith('W-'));

afterEach(cleanup);

describe('HomeScreen', () => {
  it('lists an unfinished bot game once, under "Partie en cours", and four others', () => {
    const running = game('b', {
      mode: 'bot',
      inProgress: true,
      bot: { elo: 1400, playstyle: 'aggressive' },
    });
    const games = [game('a'), running, game('c'), game('d'), game('e'), game('f')];
    const { getByTestId, getByText } = renderHome(games);
    expect(rowNames(getByTestId('game-in-progress'))).toEqual(['W-b']);
    // Its clocks stand still while the player is away from the board.
    within(getByTestId('game-in-progress')).getByText('Partie en pause');
    expect(rowNames(getByTestId('recent-games'))).toEqual(['W-a', 'W-c', 'W-d', 'W-e']);
    expect(within(getByTestId('game-in-progress')).getByText('Reprendre')).toBeTruthy();
    expect(getByText('Tout voir (6)')).toBeTruthy();
  });

  it('an unfinished bot game without its bot is not offered for resuming', () => {
    const { queryByTestId } = renderHome([game('x', { mode: 'bot', inProgress: true })]);
    expect(queryByTestId('game-in-progress')).toBeNull();
  });

  it('joins with Enter or the button, with the typed code', () => {
    const { getByPlaceholderText, getByText, props } = renderHome([], { roomCode: 'pf-77' });
    fireEvent.keyDown(getByPlaceholderText('Code reçu (ex. AF8435)'), { key: 'Enter' });
    fireEvent.click(getByText('Rejoindre'));
    expect(props.onJoinRoom).toHaveBeenNthCalledWith(1, 'pf-77');
    expect(props.onJoinRoom).toHaveBeenNthCalledWith(2, 'pf-77');
  });

  it('starts bot games with the chosen colour', () => {
    const { getByText, props } = renderHome([]);
    for (const label of ['Blancs', 'Jouer', 'Noirs']) fireEvent.click(getByText(label));
    expect(vi.mocked(props.onStartBot).mock.calls).toEqual([['white'], ['random'], ['black']]);
  });

  it('edits the bot and room settings', () => {
    const { getByLabelText, getByRole, props } = renderHome([]);
    fireEvent.input(getByLabelText('Force'), { target: { value: '2300' } });
    fireEvent.change(getByLabelText('Cadence'), { target: { value: '4' } });
    fireEvent.click(getByRole('button', { name: 'Bullet 1+0' }));
    expect(vi.mocked(props.updateSettings).mock.calls).toEqual([
      [{ botElo: 2300 }],
      [{ botTimeIdx: 4 }],
      [{ mpTimeIdx: 1 }],
    ]);
    expect(getByRole('button', { name: 'Blitz 3+2' }).getAttribute('aria-pressed')).toBe('true');
  });

  it('hands the chosen PGN file over and clears the chooser for the next pick', () => {
    const { getByTestId, props } = renderHome([]);
    const chooser = getByTestId('pgn-chooser') as HTMLInputElement;
    expect(chooser.accept).toBe('.pgn,.txt');
    const file = new File(['1. e4 *'], 'partie.pgn');
    Object.defineProperty(chooser, 'files', { value: [file], configurable: true });
    fireEvent.change(chooser);
    expect(props.onImportPgn).toHaveBeenCalledWith(file);
    expect(chooser.value).toBe('');
  });

  it('shows the update banner first, above the greeting', () => {
    const { getByTestId } = renderHome([], { banner: <aside data-testid="banner">offre</aside> });
    const screen = getByTestId('home-screen');
    expect(screen.firstElementChild).toBe(getByTestId('banner'));
  });
});
