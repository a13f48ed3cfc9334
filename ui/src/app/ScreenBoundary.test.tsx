import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetStoreForTests } from '../platform/store';
import { MainView } from './MainView';
import { quietApp } from './testing/testApp';

// "Mes parties" fails to draw while `failing` is set.
const failing = vi.hoisted(() => ({ on: true }));
vi.mock('../library/GameLibraryScreen', () => ({
  GameLibraryScreen: () => {
    if (failing.on) throw new TypeError("Cannot read properties of null (reading 'mode')");
    return <p>Liste des parties</p>;
  },
}));

beforeEach(() => {
  localStorage.clear();
  resetStoreForTests();
  failing.on = true;
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('a screen that fails to draw', () => {
  it('shows a French message in its place while the header keeps working', async () => {
    const app = quietApp();
    render(<MainView app={app} />);
    fireEvent.click(screen.getByTitle('Mes parties'));

    expect((await screen.findByRole('alert')).textContent).toContain(
      "Cet écran n'a pas pu s'afficher.",
    );
    expect(screen.getByTitle('Paramètres')).toBeTruthy();
    expect(console.error).toHaveBeenCalled();

    // The header still navigates, and coming back draws the screen afresh.
    fireEvent.click(screen.getByTitle('Analyser'));
    expect(app.mode.value).toBe('analysis');
    expect(screen.queryByRole('alert')).toBeNull();
    failing.on = false;
    fireEvent.click(screen.getByTitle('Mes parties'));
    expect(await screen.findByText('Liste des parties')).toBeTruthy();
  });

  it('offers a way back home and a retry', async () => {
    const app = quietApp();
    render(<MainView app={app} />);
    fireEvent.click(screen.getByTitle('Mes parties'));

    fireEvent.click(await screen.findByText('Réessayer'));
    expect(screen.getByRole('alert')).toBeTruthy();
    failing.on = false;
    fireEvent.click(await screen.findByText('Réessayer'));
    expect(await screen.findByText('Liste des parties')).toBeTruthy();

    failing.on = true;
    fireEvent.click(screen.getByTitle('Analyser'));
    fireEvent.click(screen.getByTitle('Mes parties'));
    fireEvent.click(await screen.findByText("Retour à l'accueil"));
    expect(app.mode.value).toBe('home');
    expect(screen.getByText('Bonjour Joueur, on joue ?')).toBeTruthy();
  });
});
