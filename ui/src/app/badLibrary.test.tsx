import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { SAVED_GAMES_KEY } from '../savedGames/library';
import { savedGame } from '../savedGames/testing/libraryTestGames';
import { resetStoreForTests } from '../platform/store';
import { MainView } from './MainView';
import { quietApp } from './testing/testApp';

beforeEach(() => {
  localStorage.clear();
  resetStoreForTests();
});
afterEach(cleanup);

describe('MainView with a library holding bad records', () => {
  it('shows the sound games on the home screen and in "Mes parties"', async () => {
    const stored = [
      null,
      { ...savedGame('bot_1', { whiteName: 'Léa' }), accuracy: { white: null, black: 88 } },
      savedGame('import_2', {
        mode: 'imported',
        whiteName: 'Zoé',
        accuracy: { white: 99.8, black: 71 },
      }),
      { id: 'cc_3', mode: 'chesscom' },
    ];
    localStorage.setItem(SAVED_GAMES_KEY, JSON.stringify(stored));
    const text = localStorage.getItem(SAVED_GAMES_KEY);
    render(<MainView app={quietApp()} />);

    expect(screen.getByText('Bonjour Joueur, on joue ?')).toBeTruthy();
    expect(screen.getByText('Léa')).toBeTruthy();
    fireEvent.click(screen.getByTitle('Mes parties'));
    expect(await screen.findByText('Mes parties (2)')).toBeTruthy();
    expect(screen.getByText('Zoé')).toBeTruthy();
    expect(screen.queryByRole('alert')).toBeNull();
    // Reading changed nothing on disk.
    expect(localStorage.getItem(SAVED_GAMES_KEY)).toBe(text);
  });
});
