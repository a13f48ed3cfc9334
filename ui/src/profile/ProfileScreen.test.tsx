import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ProfileScreen, type ProfileScreenProps } from './ProfileScreen';
import { savedGame } from '../savedGames/testing/libraryTestGames';
import { DEFAULT_SETTINGS, type Settings } from '../preferences/settings';

const LINK = {
  username: 'Ana_FR',
  avatar: 'https://images.example/ana.png',
  ratings: { blitz: 1437, rapid: 1511 },
  syncedAt: Date.UTC(2026, 11, 14, 9, 30),
};

function renderProfile(settings: Partial<Settings> = {}, extra: Partial<ProfileScreenProps> = {}) {
  const props: ProfileScreenProps = {
    settings: { ...DEFAULT_SETTINGS, ...settings },
    games: [],
    updateSettings: vi.fn(),
    onSync: vi.fn(async () => 0),
    ...extra,
  };
  return { ...render(<ProfileScreen {...props} />), props };
}

afterEach(cleanup);

describe('ProfileScreen', () => {
  it.each([
    [
      'Pseudo',
      (el: HTMLElement) => fireEvent.input(el, { target: { value: 'Léa' } }),
      { name: 'Léa' },
    ],
    [
      'Présentation',
      (el: HTMLElement) => fireEvent.input(el, { target: { value: 'Blitz le soir' } }),
      { bio: 'Blitz le soir' },
    ],
    [
      'Ouverture préférée',
      (el: HTMLElement) => fireEvent.input(el, { target: { value: 'Londres' } }),
      { favoriteOpening: 'Londres' },
    ],
  ])('saves "%s" at every change', (label, change, patch) => {
    const { props } = renderProfile();
    change(screen.getByLabelText(label));
    expect(props.updateSettings).toHaveBeenCalledWith(patch);
  });

  it('bounds the text fields like the profile sent to rooms', () => {
    renderProfile();
    const max = (label: string) => (screen.getByLabelText(label) as HTMLInputElement).maxLength;
    expect([max('Pseudo'), max('Présentation'), max('Ouverture préférée')]).toEqual([32, 160, 60]);
  });

  it('picks an avatar and a colour, marking the chosen ones', () => {
    const { props } = renderProfile({ avatar: 'crown', avatarColor: 'sky' });
    expect(screen.getByTitle('crown').getAttribute('aria-pressed')).toBe('true');
    expect(screen.getByTitle('knight').getAttribute('aria-pressed')).toBe('false');
    fireEvent.click(screen.getByTitle('ghost'));
    fireEvent.click(screen.getByTitle('rose'));
    expect(props.updateSettings).toHaveBeenCalledWith({ avatar: 'ghost' });
    expect(props.updateSettings).toHaveBeenCalledWith({ avatarColor: 'rose' });
  });

  it('shows "Joueur" for a blank name and the success rate of finished games only', () => {
    const games = [
      savedGame('a', { playerResult: 'win' }),
      savedGame('b', { playerResult: 'draw' }),
      savedGame('c', { playerResult: 'loss' }),
      savedGame('d', { playerResult: 'win', mode: 'chesscom' }),
    ];
    renderProfile({ name: '  ' }, { games });
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Joueur');
    expect(screen.getByTestId('stats-card').textContent).toContain('Réussite : 50\u00a0%');
  });

  it('shows no success rate without games', () => {
    renderProfile();
    expect(screen.getByTestId('stats-card').textContent).not.toContain('Réussite');
  });

  it('links by name with Enter and shows the outcome', async () => {
    const onSync = vi.fn(async () => 12);
    renderProfile({}, { onSync });
    const field = screen.getByPlaceholderText('Pseudo Chess.com');
    fireEvent.input(field, { target: { value: 'Ana_FR' } });
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(onSync).toHaveBeenCalledWith('Ana_FR');
    await screen.findByText('12 nouvelle(s) partie(s) enregistrée(s).');
  });

  it('turns "Lier" into "..." and disables it while linking', async () => {
    let finish: (n: number) => void = () => {};
    const onSync = vi.fn(() => new Promise<number>((ok) => (finish = ok)));
    renderProfile({}, { onSync });
    fireEvent.input(screen.getByPlaceholderText('Pseudo Chess.com'), {
      target: { value: 'Ana_FR' },
    });
    fireEvent.click(screen.getByRole('button', { name: 'Lier' }));
    const busy = await screen.findByRole('button', { name: '...' });
    expect((busy as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(busy);
    expect(onSync).toHaveBeenCalledTimes(1);
    finish(0);
    await screen.findByText('Tout est déjà à jour.');
  });

  it('shows the linked account, synchronises it and unlinks it', async () => {
    const onSync = vi.fn(async () => 0);
    const { props } = renderProfile({ chesscom: LINK, shareChessCom: false }, { onSync });
    const card = screen.getByTestId('chesscom-card');
    expect(card.textContent).toContain('Ana_FR');
    expect(card.textContent).toContain('Bullet – · Blitz 1437 · Rapide 1511');
    expect(card.textContent).toContain(
      `Dernière synchro : ${new Date(LINK.syncedAt).toLocaleString('fr-FR')}.`,
    );
    // Not shared with opponents, still shown here.
    const share = screen.getByLabelText('Montrer mon compte à mes adversaires') as HTMLInputElement;
    expect(share.checked).toBe(false);
    fireEvent.click(share);
    expect(props.updateSettings).toHaveBeenCalledWith({ shareChessCom: true });

    fireEvent.click(screen.getByRole('button', { name: 'Synchroniser' }));
    expect(onSync).toHaveBeenCalledWith('Ana_FR');
    await waitFor(() => expect(card.textContent).toContain('Tout est déjà à jour.'));
    fireEvent.click(screen.getByRole('button', { name: 'Délier' }));
    expect(props.updateSettings).toHaveBeenCalledWith({ chesscom: null });
  });
});
