import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { savedGame } from '../savedGames/testing/libraryTestGames';
import { loadLateDocuments, preloadStore, resetStoreForTests } from '../platform/store';
import { MainView } from './MainView';
import { quietApp } from './testing/testApp';

// Desktop mode is decided when the page's modules load: the host is there before them.
const library = vi.hoisted(() => {
  const held = { answer: (): Promise<unknown> => Promise.resolve(null) };
  window.__PAWNFORGE_HOST__ = {
    invoke: (name, args) =>
      Promise.resolve(name === 'store_read_many' ? (args?.keys as string[]).map(() => null) : null),
    readLibrary: () => held.answer(),
  };
  return held;
});

afterEach(cleanup);

// Screens load their code on first visit; a busy machine can take more than the default second.
const SCREEN_LOAD = { timeout: 10_000 };

/** The page as it starts: home painted, the library asked for, arriving when `deliver` says. */
async function startPage(list: unknown[] | Error) {
  resetStoreForTests();
  let deliver: () => void = () => {};
  const arrived = new Promise<void>((resolve) => (deliver = resolve));
  library.answer = () =>
    arrived.then(() => {
      if (list instanceof Error) throw list;
      return list;
    });
  await preloadStore();
  render(<MainView app={quietApp()} />);
  const loaded = loadLateDocuments();
  return {
    deliver: async () => {
      deliver();
      await loaded;
    },
  };
}

describe('the desktop library after the first screen', () => {
  it('paints home without it, then fills the resume card, the list and the count', async () => {
    const page = await startPage([
      savedGame('bot_2', {
        inProgress: true,
        playerColor: 'white',
        whiteName: 'Léa',
        bot: { elo: 1400, playstyle: 'human_balanced' },
      }),
      savedGame('bot_1', { whiteName: 'Zoé', resultLabel: 'Victoire' }),
    ]);
    expect(screen.getByText('Bonjour Joueur, on joue ?')).toBeTruthy();
    expect(screen.getByTestId('library-notice').textContent).toBe('Chargement de tes parties…');
    expect(screen.queryByTestId('game-in-progress')).toBeNull();
    expect(screen.queryByText(/Tout voir/)).toBeNull();
    expect(screen.queryByText(/Tes parties apparaîtront ici/)).toBeNull();

    await page.deliver();
    expect(await screen.findByTestId('game-in-progress')).toBeTruthy();
    expect(screen.queryByTestId('library-notice')).toBeNull();
    expect(screen.getByText('Zoé')).toBeTruthy();
    fireEvent.click(screen.getByText('Tout voir (2)'));
    expect(await screen.findByText('Mes parties (2)', {}, SCREEN_LOAD)).toBeTruthy();
  });

  it('shows the loading text instead of the profile counts, then the counts', async () => {
    const page = await startPage([
      savedGame('bot_1', { resultLabel: 'Victoire', playerResult: 'win' }),
      savedGame('bot_2', { resultLabel: 'Défaite', playerResult: 'loss' }),
    ]);
    fireEvent.click(screen.getByTitle('Mon profil'));
    const stats = await screen.findByTestId('stats-card', {}, SCREEN_LOAD);
    expect(stats.querySelector('[data-testid="library-notice"]')?.textContent).toBe(
      'Chargement de tes parties…',
    );
    expect(stats.textContent).not.toMatch(/Parties|Victoires|Réussite/);

    await page.deliver();
    const counts = () =>
      [...screen.getByTestId('stats-card').querySelectorAll('.grid > div')].map(
        (cell) => cell.textContent,
      );
    await vi.waitFor(() =>
      expect(counts()).toEqual(['2Parties', '1Victoires', '0Nulles', '1Défaites']),
    );
    expect(screen.queryByTestId('library-notice')).toBeNull();
  });

  it('says in French why the library cannot be shown, on home and in "Mes parties"', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const notice =
      "Ta bibliothèque de parties n'a pas pu être reprise (erreur vers l'octet 12). Le fichier est conservé tel quel.";
    const page = await startPage(new Error(notice));
    await page.deliver();
    expect((await screen.findByTestId('library-notice')).textContent).toBe(notice);
    fireEvent.click(screen.getByTitle('Mes parties'));
    expect(await screen.findByRole('heading', { name: 'Mes parties' }, SCREEN_LOAD)).toBeTruthy();
    expect(screen.getByTestId('library-notice').textContent).toBe(notice);
    fireEvent.click(screen.getByTitle('Mon profil'));
    const stats = await screen.findByTestId('stats-card', {}, SCREEN_LOAD);
    expect(stats.querySelector('[data-testid="library-notice"]')?.textContent).toBe(notice);
  });
});
