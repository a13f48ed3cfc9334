import { describe, expect, it } from 'vitest';
import type { SavedGame } from './library';
import { DEFAULT_SETTINGS, type Settings } from '../preferences/settings';
import { buildPublicProfile, computeGameStats, successRate } from './stats';

function game(mode: SavedGame['mode'], extra: Partial<SavedGame> = {}): SavedGame {
  return {
    id: `${mode}_${Math.random()}`,
    timestamp: 1,
    playedAt: '',
    mode,
    whiteName: 'A',
    blackName: 'B',
    resultLabel: '',
    pgn: '',
    ...extra,
  };
}

const library: SavedGame[] = [
  game('bot', { playerResult: 'win' }),
  game('bot', { playerResult: 'win' }),
  game('bot', { playerResult: 'draw' }),
  game('multiplayer', { playerResult: 'loss' }),
  game('bot', { inProgress: true }),
  game('multiplayer', { inProgress: true, resultLabel: 'Non terminée' }),
  game('chesscom', { playerResult: 'win' }),
  game('chesscom', { playerResult: 'loss' }),
  game('imported', { resultLabel: '1-0' }),
];

describe('computeGameStats', () => {
  it('counts finished bot and online games only', () => {
    expect(computeGameStats(library)).toEqual({ games: 4, wins: 2, draws: 1, losses: 1 });
    expect(computeGameStats([])).toEqual({ games: 0, wins: 0, draws: 0, losses: 0 });
  });

  it.each([
    [{ games: 0, wins: 0, draws: 0, losses: 0 }, null],
    [{ games: 4, wins: 2, draws: 1, losses: 1 }, 63],
    [{ games: 3, wins: 0, draws: 1, losses: 2 }, 17],
  ])('success rate of %j is %s', (stats, rate) => {
    expect(successRate(stats)).toBe(rate);
  });
});

describe('buildPublicProfile', () => {
  const linked: Settings = {
    ...DEFAULT_SETTINGS,
    avatar: 'cat',
    avatarColor: 'sky',
    bio: 'Joueur du dimanche',
    favoriteOpening: 'Italienne',
    chesscom: {
      username: 'ana_fr',
      avatar: 'https://images.example/a.png',
      ratings: { blitz: 1420, rapid: 1510 },
      syncedAt: 5,
    },
  };

  it('shows the linked account with its ratings when sharing', () => {
    expect(buildPublicProfile(linked, library)).toEqual({
      avatar: 'cat',
      color: 'sky',
      bio: 'Joueur du dimanche',
      favoriteOpening: 'Italienne',
      stats: { games: 4, wins: 2, draws: 1, losses: 1 },
      chesscom: { username: 'ana_fr', blitz: 1420, rapid: 1510 },
    });
  });

  it.each([
    ['sharing off', { ...linked, shareChessCom: false }],
    ['no account', { ...linked, chesscom: null }],
  ])('has no account with %s', (_, settings) => {
    expect(buildPublicProfile(settings, [])).not.toHaveProperty('chesscom');
  });

  it('stays within what the server accepts', () => {
    const long = { ...linked, bio: 'x'.repeat(300), favoriteOpening: 'y'.repeat(90) };
    const profile = buildPublicProfile(long, []);
    expect(profile.bio).toHaveLength(160);
    expect(profile.favoriteOpening).toHaveLength(60);
  });
});
