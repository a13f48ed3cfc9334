// Statistics over the library and the public profile shown to opponents.
import type { ChessComRatings } from '../server/endpoints';
import type { GameStats, PublicProfile } from '../server/publicProfile';
import type { SavedGame } from './library';
import type { Settings } from '../preferences/settings';

export type { GameStats, PublicProfile };

/** Finished games played here; Chess.com, imported and unfinished games never count. */
export function computeGameStats(list: readonly SavedGame[]): GameStats {
  const stats: GameStats = { games: 0, wins: 0, draws: 0, losses: 0 };
  for (const game of list) {
    if (!game || game.mode === 'chesscom' || game.mode === 'imported' || game.inProgress) continue;
    if (game.playerResult === 'win') stats.wins += 1;
    else if (game.playerResult === 'draw') stats.draws += 1;
    else if (game.playerResult === 'loss') stats.losses += 1;
    else continue;
    stats.games += 1;
  }
  return stats;
}

/** Rounded percentage of points scored, or null without games. */
export function successRate(stats: GameStats): number | null {
  if (stats.games <= 0) return null;
  return Math.round(((stats.wins + stats.draws / 2) / stats.games) * 100);
}

// What the companion server accepts in room messages.
const LIMITS = { avatar: 20, color: 20, bio: 160, favoriteOpening: 60, username: 40 };

function text(value: unknown, max: number, fallback = ''): string {
  return typeof value === 'string' ? value.slice(0, max) : fallback;
}

function rating(value: unknown): number | undefined {
  return typeof value === 'number' && Number.isFinite(value) ? value : undefined;
}

export function buildPublicProfile(settings: Settings, list: readonly SavedGame[]): PublicProfile {
  const profile: PublicProfile = {
    avatar: text(settings.avatar, LIMITS.avatar, 'knight'),
    color: text(settings.avatarColor, LIMITS.color, 'amber'),
    bio: text(settings.bio, LIMITS.bio),
    favoriteOpening: text(settings.favoriteOpening, LIMITS.favoriteOpening),
    stats: computeGameStats(list),
  };
  const link = settings.chesscom;
  if (settings.shareChessCom === true && link && typeof link.username === 'string') {
    const ratings: ChessComRatings = link.ratings ?? {};
    const chesscom: NonNullable<PublicProfile['chesscom']> = {
      username: link.username.slice(0, LIMITS.username),
    };
    for (const speed of ['bullet', 'blitz', 'rapid'] as const) {
      const r = rating(ratings[speed]);
      if (r !== undefined) chesscom[speed] = r;
    }
    profile.chesscom = chesscom;
  }
  return profile;
}
