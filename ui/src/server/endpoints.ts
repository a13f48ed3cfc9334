// Chess.com helpers of the companion server, with their reply handling and French messages.
import { serverFetch, trimBase } from './client';
import type { BlunderFigure, OpeningFigure } from '../chess/diagnosisFigures';

export { checkHealth } from './health';

export interface ChessComGame {
  id: string;
  white: string;
  whiteRating: number;
  black: string;
  blackRating: number;
  resultText: string;
  timeClass: string;
  playerWon: boolean | null;
  playerColor: 'white' | 'black';
  endTime: number;
  pgn: string;
}

export interface ChessComRatings {
  bullet?: number;
  blitz?: number;
  rapid?: number;
}

export interface ChessComProfile {
  username: string;
  avatar?: string;
  title?: string;
  country?: string;
  ratings: ChessComRatings;
  recentGames: ChessComGame[];
  [field: string]: unknown;
}

// The server's diagnosis and the library's share these shapes; the figures module owns them.
export type OpeningStat = OpeningFigure;

export type CriticalBlunder = BlunderFigure;

export interface PhaseFigures {
  opening: number;
  middlegame: number;
  endgame: number;
}

export interface ChessComScan {
  gamesAnalyzed: number;
  overallWinRatePct: number;
  overallAccuracy: number;
  coachSynthesis?: string;
  trainingPriorities: string[];
  phaseAccuracy: PhaseFigures;
  phaseBlunders: PhaseFigures;
  bestOpenings: OpeningStat[];
  weakestOpenings: OpeningStat[];
  timeManagement: { impulsiveBlunders: number; timeTroubleBlunders: number };
  criticalBlunders: CriticalBlunder[];
}

/**
 * Reads a JSON reply that may carry an `error` text: a status outside 200..299 or a non-empty
 * `error` fails with that text, else with `fallback`. A body that is not JSON fails with the
 * parser's message.
 */
export async function readReplyOrError<T>(reply: Response, fallback: string): Promise<T> {
  const body: unknown = await reply.json();
  const error =
    body !== null && typeof body === 'object' ? (body as { error?: unknown }).error : undefined;
  const errorText = typeof error === 'string' ? error : '';
  if (!reply.ok || errorText !== '') throw new Error(errorText || fallback);
  return body as T;
}

export async function fetchChessComProfile(
  base: string,
  username: string,
  limit = 20,
): Promise<ChessComProfile> {
  const name = encodeURIComponent(username.trim());
  const reply = await serverFetch(`${trimBase(base)}/api/chesscom/profile/${name}?limit=${limit}`);
  return readReplyOrError<ChessComProfile>(reply, `Profil Chess.com "${username}" introuvable.`);
}

export async function scanChessComGames(
  base: string,
  username: string,
  maxGames = 25,
): Promise<ChessComScan> {
  const reply = await serverFetch(`${trimBase(base)}/api/chesscom/scan`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ username: username.trim(), maxGames }),
  });
  return readReplyOrError<ChessComScan>(reply, 'Échec du scan des parties Chess.com.');
}
