// What the diagnosis screen writes: counts, chips, bars and progress, as plain rules.
import type { ChessComRatings } from '../server/endpoints';
import type { ScanProgress } from '../server/scanProgress';

/** Games asked for until the user picks a count (none of the choices shows it). */
export const DEFAULT_GAME_COUNT = 20;
/** Recent games loaded with a profile. */
export const PROFILE_GAME_LIMIT = 25;
/** Recent games listed on the screen. */
export const RECENT_GAMES_SHOWN = 12;

export const GAME_COUNT_CHOICES = [
  { value: 10, label: '10 dernières parties (~3s)' },
  { value: 25, label: '25 dernières parties (~7s)' },
  { value: 50, label: '50 dernières parties (~15s)' },
] as const;

export const SPEEDS: readonly { key: keyof ChessComRatings; label: string }[] = [
  { key: 'bullet', label: 'Bullet' },
  { key: 'blitz', label: 'Blitz' },
  { key: 'rapid', label: 'Rapide' },
];

export function ratingChip(label: string, rating: unknown): string {
  return `${label}: ${typeof rating === 'number' && Number.isFinite(rating) ? rating : '—'}`;
}

export type BarTone = 'emerald' | 'amber' | 'red';

/** Emerald from 80, amber from 68, red below. */
export function phaseBarTone(accuracy: number): BarTone {
  if (accuracy >= 80) return 'emerald';
  if (accuracy >= 68) return 'amber';
  return 'red';
}

export function diagnoseButtonText(count: number, diagnosing: boolean): string {
  return diagnosing
    ? `Analyse Stockfish de ${count} parties en cours...`
    : `Lancer le Diagnostic (${count} parties)`;
}

/** The line under the button while a diagnosis runs; null before the server says anything. */
export function progressText(progress: ScanProgress | null): string | null {
  if (!progress || !progress.running) return null;
  if (progress.stage === 'fetch' || progress.gamesTotal === 0)
    return 'Récupération des parties sur Chess.com...';
  return `Parties analysées : ${progress.gamesDone} / ${progress.gamesTotal}`;
}

/** The bar's filled share, 0..100. */
export function progressPercent(progress: ScanProgress | null): number {
  if (!progress || !progress.running || progress.gamesTotal === 0) return 0;
  return Math.min(100, Math.round((progress.gamesDone / progress.gamesTotal) * 100));
}
