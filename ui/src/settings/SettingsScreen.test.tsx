import { cleanup, fireEvent, render, screen, within } from '@testing-library/preact';
import { useState } from 'preact/hooks';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createLibraryController, type LibraryController } from '../savedGames/libraryController';
import { SAVED_GAMES_KEY } from '../savedGames/library';
import { savedGame } from '../savedGames/testing/libraryTestGames';
import { TIME_CONTROLS } from '../chess/timeControls';
import { resetStoreForTests } from '../platform/store';
import type { BackupPlatform } from '../backup/backup';
import { dataJob } from './dataActions';
import { DEFAULT_SETTINGS, SETTINGS_KEY, type Settings } from '../preferences/settings';
import { OFFLINE_TEXT } from './ConnectionSection';
import { SettingsScreen } from './SettingsScreen';

const LABELS = TIME_CONTROLS.map((t) => t.label);
let library: LibraryController;
let asked: string[];

const platform = (desktop: boolean): BackupPlatform => ({
  desktop,
  saveBackupFile: () => Promise.resolve('/docs/b.json'),
  saveAutomaticBackup: () => Promise.resolve('/docs/auto.json'),
  download: () => {},
  now: () => new Date(0),
});

/** The screen as the main view gives it, the key held above it like the main view's. */
function Harness({ desktop = false, answer = false }: { desktop?: boolean; answer?: boolean }) {
  const [key, setKey] = useState('');
  return (
    <SettingsScreen
      library={library}
      timeControlLabels={LABELS}
      apiKey={key}
      onApiKey={setKey}
      platform={platform(desktop)}
      confirm={(q) => {
        asked.push(q);
        return answer;
      }}
    />
  );
}

const stored = (): Settings => JSON.parse(localStorage.getItem(SETTINGS_KEY) ?? 'null');
const openTab = (name: string) => fireEvent.click(screen.getByRole('tab', { name }));
const panel = () => screen.getByRole('tabpanel');

beforeEach(() => {
  localStorage.clear();
  resetStoreForTests();
  asked = [];
  library = createLibraryController();
});
afterEach(() => {
  cleanup();
  library.dispose();
});

describe('SettingsScreen', () => {
  it.each<[boolean, string]>([
    [false, 'Le serveur PawnForge ne répond pas.'],
    [true, 'Le serveur PawnForge répond.'],
  ])('opens on "Données" when asked, saying what works offline (online: %s)', (online, status) => {
    render(
      <SettingsScreen
        library={library}
        timeControlLabels={LABELS}
        apiKey=""
        onApiKey={() => {}}
        platform={platform(false)}
        initialTab="data"
        online={online}
      />,
    );
    const section = screen.getByTestId('connection');
    expect(screen.getByRole('tab', { name: 'Données' }).getAttribute('aria-selected')).toBe('true');
    expect(within(section).getByTestId('connection-status').textContent).toBe(status);
    expect(within(section).queryByText(OFFLINE_TEXT) !== null).toBe(!online);
  });

  it('shows the title, the five tabs in order and the board tab first', () => {
    render(<Harness />);
    expect(screen.getByRole('heading').textContent).toBe('Paramètres');
    expect(screen.getByText('Enregistrés automatiquement sur cet appareil.')).toBeTruthy();
    const tabs = screen.getAllByRole('tab');
    expect(tabs.map((t) => t.textContent)).toEqual([
      'Échiquier',
      'Partie',
      'Son',
      'Coach IA',
      'Données',
    ]);
    expect(tabs.map((t) => t.getAttribute('aria-selected'))).toEqual([
      'true',
      'false',
      'false',
      'false',
      'false',
    ]);
  });

  const checkbox = (name: string | RegExp) => () =>
    fireEvent.click(screen.getByRole('checkbox', { name }));
  const slider = (label: RegExp, value: string) => () =>
    fireEvent.input(screen.getByLabelText(label), { target: { value } });
  const choose = (label: string, option: string) => () => {
    const list = screen.getByLabelText(label) as HTMLSelectElement;
    const index = [...list.options].findIndex((o) => o.text === option);
    fireEvent.change(list, { target: { value: String(index) } });
  };

  it.each<[string, string, () => void, Partial<Settings>, string?]>([
    [
      'Échiquier',
      'theme',
      () => fireEvent.click(screen.getByRole('button', { name: 'Océan' })),
      { boardTheme: 'ocean' },
    ],
    ['Échiquier', 'coordinates', checkbox('Coordonnées (a-h, 1-8)'), { coordinates: false }],
    ['Échiquier', 'destinations', checkbox('Montrer les coups possibles'), { showDests: false }],
    ['Échiquier', 'last move', checkbox('Surligner le dernier coup'), { highlightLastMove: false }],
    [
      'Échiquier',
      'no animation',
      slider(/^Animation des pièces/, '0'),
      { animationMs: 0 },
      'Animation des pièces : aucune',
    ],
    [
      'Échiquier',
      'animation',
      slider(/^Animation des pièces/, '250'),
      { animationMs: 250 },
      'Animation des pièces : 250 ms',
    ],
    [
      'Échiquier',
      'notation',
      choose('Notation des coups', 'Anglaise (Nf3, Bxc6)'),
      { notation: 'en' },
    ],
    [
      'Échiquier',
      'arrows',
      checkbox("Flèche du meilleur coup pendant l'analyse libre"),
      { showEngineArrows: false },
    ],
    [
      'Partie',
      'elo',
      slider(/^Force du bot par défaut/, '2100'),
      { botElo: 2100 },
      'Force du bot par défaut : 2100 Elo',
    ],
    [
      'Partie',
      'style',
      choose('Style du bot par défaut', 'Agressif / Attaque Roi'),
      { botPlaystyle: 'aggressive' },
    ],
    ['Partie', 'time control', choose('Cadence contre un bot', 'Rapide 10+0'), { botTimeIdx: 4 }],
    ['Partie', 'bot delay', choose('Vitesse de réponse du bot', 'Posée'), { botDelayMs: 1600 }],
    [
      'Partie',
      'eval bar',
      checkbox(/^Barre d'évaluation pendant la partie/),
      { showEvalInMatch: false },
    ],
    ['Partie', 'bot chat', checkbox('Le bot commente ses coups'), { showBotChat: false }],
    ['Partie', 'auto queen', checkbox('Promotion automatique en dame'), { autoQueen: true }],
    ['Partie', 'resign', checkbox("Confirmer avant d'abandonner"), { confirmResign: false }],
    ['Son', 'sounds', checkbox('Sons activés'), { muted: true }],
    ['Son', 'volume', slider(/^Volume/, '0.35'), { volume: 0.35 }, 'Volume : 35 %'],
    [
      'Coach IA',
      'mode',
      choose('Qui répond quand tu poses une question ?', 'Personne, uniquement Stockfish'),
      { aiMode: 'disabled' },
    ],
  ])('%s › %s is stored at once', (tab, _name, act, patch, shown) => {
    render(<Harness />);
    openTab(tab);
    act();
    expect(stored()).toEqual({ ...DEFAULT_SETTINGS, ...patch });
    expect(library.settings.value).toEqual(stored());
    if (shown) expect(within(panel()).getByText(shown)).toBeTruthy();
  });

  it('shows the starting value texts', () => {
    render(<Harness />);
    expect(within(panel()).getByText('Animation des pièces : 150 ms')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Émeraude' }).getAttribute('aria-pressed')).toBe(
      'true',
    );
    openTab('Son');
    expect(within(panel()).getByText('Volume : 80 %')).toBeTruthy();
    expect(
      (screen.getByRole('checkbox', { name: 'Sons activés' }) as HTMLInputElement).checked,
    ).toBe(true);
  });

  it('keeps every setting and the status message across tab switches', () => {
    render(<Harness />);
    openTab('Son');
    fireEvent.click(screen.getByRole('checkbox', { name: 'Sons activés' }));
    openTab('Données');
    fireEvent.click(screen.getByRole('button', { name: 'Réglages par défaut' }));
    expect(screen.getByRole('status').textContent).toBe(
      'Réglages par défaut rétablis (profil conservé).',
    );
    openTab('Échiquier');
    fireEvent.click(screen.getByRole('button', { name: 'Bois' }));
    openTab('Données');
    expect(screen.getByRole('status').textContent).toBe(
      'Réglages par défaut rétablis (profil conservé).',
    );
    expect(stored()).toMatchObject({ muted: false, boardTheme: 'classic_wood' });
  });

  it('server field, under "Connexion" in "Données": typed text is stored, an emptied field stores null and shows the automatic address', () => {
    render(<Harness />);
    openTab('Coach IA');
    expect(screen.queryByLabelText('Serveur PawnForge')).toBeNull();
    openTab('Données');
    expect(within(screen.getByTestId('connection')).getByText('Connexion')).toBeTruthy();
    const field = screen.getByLabelText('Serveur PawnForge') as HTMLInputElement;
    // Web mode: the server that served the page.
    expect(field.value).toBe(location.origin);
    fireEvent.input(field, { target: { value: 'http://192.168.1.20:4100' } });
    expect(stored().serverUrl).toBe('http://192.168.1.20:4100');
    expect(library.serverBase.value).toBe('http://192.168.1.20:4100');
    for (const empty of ['', '   ']) {
      fireEvent.input(field, { target: { value: empty } });
      expect(stored().serverUrl).toBeNull();
      expect(field.value).toBe(location.origin);
    }
  });

  it.each([
    ['Le serveur PawnForge (recommandé)', []],
    ['Personne, uniquement Stockfish', []],
    ['Ollama installé sur ce PC', ["Adresse d'Ollama", 'Modèle']],
    [
      'Ma clé API (OpenAI, Groq, OpenRouter...)',
      [
        "Adresse de l'API",
        'Modèle',
        'Clé API (jamais enregistrée, à ressaisir à chaque ouverture)',
      ],
    ],
  ])('coach mode "%s" shows the list and %j', (mode, extra) => {
    render(<Harness />);
    openTab('Coach IA');
    choose('Qui répond quand tu poses une question ?', mode)();
    const labels = [...panel().querySelectorAll('label > span:first-child')].map(
      (l) => l.textContent,
    );
    expect(labels).toEqual(['Qui répond quand tu poses une question ?', ...extra]);
  });

  it('edits the mode fields, and keeps the API key in memory only, across modes and tabs', () => {
    render(<Harness />);
    openTab('Coach IA');
    choose('Qui répond quand tu poses une question ?', 'Ollama installé sur ce PC')();
    fireEvent.input(screen.getByLabelText('Modèle'), { target: { value: 'llama3' } });
    choose(
      'Qui répond quand tu poses une question ?',
      'Ma clé API (OpenAI, Groq, OpenRouter...)',
    )();
    fireEvent.input(screen.getByLabelText("Adresse de l'API"), {
      target: { value: 'https://api.groq.com/openai/v1' },
    });
    const key = () => screen.getByLabelText(/^Clé API/) as HTMLInputElement;
    expect(key().type).toBe('password');
    fireEvent.input(key(), { target: { value: 'sk-secret-123' } });
    choose('Qui répond quand tu poses une question ?', 'Le serveur PawnForge (recommandé)')();
    expect(screen.queryByLabelText(/^Clé API/)).toBeNull();
    openTab('Son');
    openTab('Coach IA');
    choose(
      'Qui répond quand tu poses une question ?',
      'Ma clé API (OpenAI, Groq, OpenRouter...)',
    )();
    expect(key().value).toBe('sk-secret-123');
    expect(stored()).toMatchObject({
      localModel: 'llama3',
      byokBaseUrl: 'https://api.groq.com/openai/v1',
    });
    for (let i = 0; i < localStorage.length; i++) {
      expect(localStorage.getItem(localStorage.key(i)!)).not.toContain('sk-secret');
    }
  });

  it.each([
    [true, 'Sauvegarder maintenant', ' Elle va dans Documents, dossier PawnForge/Sauvegardes.'],
    [false, 'Télécharger ma sauvegarde', ''],
  ])('data tab (desktop %s) from top to bottom', (desktop, save, where) => {
    render(<Harness desktop={desktop} />);
    openTab('Données');
    const texts = [...panel().querySelectorAll('p, button')].map((e) => e.textContent);
    expect(texts).toEqual([
      'Le serveur PawnForge ne répond pas.',
      OFFLINE_TEXT,
      'Parties, profil et réglages sont enregistrés sur cet appareil. La sauvegarde te permet de les garder dans un fichier ou de les transférer sur un autre PC.' +
        where,
      save,
      'Restaurer une sauvegarde',
      'Réglages par défaut',
      'Supprimer toutes mes parties',
      'Version 0.5.1. Confidentialité et licences : https://pawnforge.app',
      '',
    ]);
    expect((panel().querySelector('input[type=file]') as HTMLInputElement).accept).toContain(
      '.json',
    );
  });

  it('a restore that ends while the screen is closed is reported when it opens again, once', async () => {
    const first = render(<Harness />);
    openTab('Données');
    const chooser = panel().querySelector('input[type=file]') as HTMLInputElement;
    const text = JSON.stringify({ app: 'pawnforge', games: [savedGame('bot_9')] });
    Object.defineProperty(chooser, 'files', { value: [new File([text], 'b.json')] });
    fireEvent.change(chooser);
    first.unmount();
    await vi.waitFor(() => expect(library.games.value.map((g) => g.id)).toEqual(['bot_9']));
    await vi.waitFor(() => expect(dataJob.value).toBeNull());

    const second = render(<Harness />);
    openTab('Données');
    expect(screen.getByRole('status').textContent).toBe('Sauvegarde restaurée (1 partie).');
    second.unmount();
    render(<Harness />);
    openTab('Données');
    expect(screen.getByRole('status').textContent).toBe('');
  });

  it('asks before deleting every game; a refusal deletes nothing', () => {
    localStorage.setItem(SAVED_GAMES_KEY, JSON.stringify([savedGame('bot_1')]));
    resetStoreForTests();
    library.dispose();
    library = createLibraryController();
    render(<Harness answer={false} />);
    openTab('Données');
    fireEvent.click(screen.getByRole('button', { name: 'Supprimer toutes mes parties' }));
    expect(asked).toEqual(["Supprimer toutes les parties enregistrées ? C'est définitif."]);
    expect(library.games.value.map((g) => g.id)).toEqual(['bot_1']);
    expect(JSON.parse(localStorage.getItem(SAVED_GAMES_KEY)!)).toHaveLength(1);
    expect(screen.getByRole('status').textContent).toBe('');
  });
});
