import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { resetStoreForTests } from '../platform/store';
import { AppController } from './appController';
import { MainView } from './MainView';
import type { PageAddress } from './navigation';

const KEY_LABEL = /^Clé API/;

let checked: string[];
let sound: [boolean, number][];
let app: AppController;

beforeEach(async () => {
  localStorage.clear();
  resetStoreForTests();
  checked = [];
  sound = [];
  const address: PageAddress & { search: string } = { search: '', dropQuery() {} };
  app = new AppController({
    address,
    requestAnalysis: () => new Promise(() => {}),
    requestReview: () => new Promise(() => {}),
    healthCheck: (base) => {
      checked.push(base);
      return Promise.resolve(false);
    },
    healthIntervalMs: 60_000,
    playSound: () => {},
    applySoundSettings: (muted, volume) => sound.push([muted, volume]),
  });
  render(<MainView app={app} />);
  app.navigateTo('settings');
  // The settings screen's code arrives on demand; the first test waits for its module.
  await screen.findByText('Paramètres', undefined, { timeout: 30_000 });
});
afterEach(() => cleanup());

const openTab = (name: string) => fireEvent.click(screen.getByRole('tab', { name }));
const chooseMode = (option: string) => {
  const list = screen.getByLabelText(
    'Qui répond quand tu poses une question ?',
  ) as HTMLSelectElement;
  fireEvent.change(list, {
    target: { value: String([...list.options].findIndex((o) => o.text === option)) },
  });
};

describe('settings screen inside the main view', () => {
  it('"Hors-ligne" in the header opens the "Connexion" section of "Données"', async () => {
    app.navigateTo('home');
    fireEvent.click(await screen.findByTitle('Hors-ligne'));
    await screen.findByText('Paramètres');
    expect(screen.getByRole('tab', { name: 'Données' }).getAttribute('aria-selected')).toBe('true');
    expect(screen.getByTestId('connection').textContent).toContain(
      "Seuls les salles en ligne, l'import Chess.com et le coach du serveur",
    );
    // The gear opens the first tab again.
    fireEvent.click(screen.getByTitle('Paramètres'));
    expect(screen.getByRole('tab', { name: 'Échiquier' }).getAttribute('aria-selected')).toBe(
      'true',
    );
  });

  it('the key typed in the settings is the one the coach uses, kept across screens', async () => {
    await screen.findByText('Paramètres');
    openTab('Coach IA');
    chooseMode('Ma clé API (OpenAI, Groq, OpenRouter...)');
    fireEvent.input(screen.getByLabelText(KEY_LABEL), { target: { value: 'sk-typed-1' } });
    expect(app.coachKey.value).toBe('sk-typed-1');

    app.navigateTo('home');
    app.coachKey.set('sk-typed-2'); // typed elsewhere
    app.navigateTo('settings');
    await screen.findByText('Paramètres');
    openTab('Coach IA');
    expect((screen.getByLabelText(KEY_LABEL) as HTMLInputElement).value).toBe('sk-typed-2');
    expect(Object.values({ ...localStorage }).join()).not.toContain('sk-typed');
  });

  it('sound and server address take effect at once: the player and the health poll follow', async () => {
    await screen.findByText('Paramètres');
    openTab('Son');
    fireEvent.click(screen.getByLabelText('Sons activés'));
    fireEvent.input(screen.getByRole('slider'), { target: { value: '0.35' } });
    expect(sound.at(-1)).toEqual([true, 0.35]);

    openTab('Données');
    const field = screen.getByLabelText('Serveur PawnForge') as HTMLInputElement;
    const automatic = field.value;
    expect(checked).toEqual([automatic]);
    fireEvent.input(field, { target: { value: 'http://127.0.0.1:9' } });
    expect(checked.at(-1)).toBe('http://127.0.0.1:9');
    fireEvent.input(field, { target: { value: '' } });
    expect(checked.at(-1)).toBe(automatic);
  });
});
