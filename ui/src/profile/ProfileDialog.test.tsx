import { cleanup, fireEvent, render } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { chessComLine, ProfileDialog } from './ProfileDialog';
import type { PublicProfile } from '../savedGames/stats';

afterEach(cleanup);

const profile: PublicProfile = {
  avatar: 'ghost',
  color: 'sky',
  bio: 'Joueur du dimanche',
  favoriteOpening: 'Défense Caro-Kann',
  stats: { games: 12, wins: 7, draws: 2, losses: 3 },
  chesscom: { username: 'lea_echecs', blitz: 1510 },
};

describe('ProfileDialog', () => {
  it('shows the counters, the opening and the Chess.com line', () => {
    const { getByRole } = render(<ProfileDialog name="Léa" profile={profile} onClose={vi.fn()} />);
    const text = getByRole('dialog').textContent;
    for (const part of [
      'Léa',
      'Joueur du dimanche',
      '12Parties',
      '7Victoires',
      '2Nulles',
      '3Défaites',
      'Ouverture préférée : Défense Caro-Kann',
      'Chess.com : lea_echecs · Bullet – · Blitz 1510 · Rapide –',
    ]) {
      expect(text).toContain(part);
    }
  });

  it('leaves out what the profile does not carry', () => {
    const bare = { ...profile, bio: '', favoriteOpening: '', chesscom: undefined };
    const { getByRole } = render(<ProfileDialog name="Max" profile={bare} onClose={vi.fn()} />);
    expect(getByRole('dialog').textContent).not.toMatch(/Ouverture préférée|Chess\.com/);
  });

  it.each([
    ['the close button', (el: Element) => fireEvent.click(el.querySelector('[title="Fermer"]')!)],
    [
      'a click outside the card',
      (el: Element) => fireEvent.click(el.querySelector('[data-testid="profile-dialog"]')!),
    ],
    ['Escape', () => fireEvent.keyDown(window, { key: 'Escape' })],
  ])('closes on %s, not on a click inside the card', (_name, act) => {
    const onClose = vi.fn();
    const { container, getByRole } = render(
      <ProfileDialog name="Léa" profile={profile} onClose={onClose} />,
    );
    fireEvent.click(getByRole('dialog'));
    expect(onClose).not.toHaveBeenCalled();
    act(container);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('writes every rating it has', () => {
    expect(chessComLine({ username: 'x', bullet: 900, blitz: 1000, rapid: 1100 })).toBe(
      'Chess.com : x · Bullet 900 · Blitz 1000 · Rapide 1100',
    );
  });
});
