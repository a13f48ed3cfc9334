// The companion server's engine answers: one position, a whole game's review, the bot's move.
import type { BotConfig } from '../bot/playstyles';
import type { BotMove } from '../bot/selectBotMove';
import type { PositionAnalysis } from '../chess/engine';
import type { GameReview, ReviewBudget } from '../chess/review';
import { serverFetch, trimBase } from './client';

export async function serverAnalysis(
  base: string,
  fen: string,
  movesSan: readonly string[],
  depth: number,
  multipv: number,
  signal?: AbortSignal,
): Promise<PositionAnalysis> {
  const response = await serverFetch(`${trimBase(base)}/api/engine/analyze`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ fen, depth, multipv, movesSan }),
    signal,
  });
  if (!response.ok) throw new Error(`Erreur moteur Stockfish (${response.status})`);
  return (await response.json()) as PositionAnalysis;
}

/** The runtime's own wording never reaches the player: a French sentence instead. */
function frenchFailure(error: unknown): Error {
  console.error('Bilan : réponse du serveur illisible', error);
  return new Error('réponse illisible du serveur');
}

export async function serverReview(
  base: string,
  pgn: string,
  budget: ReviewBudget,
): Promise<GameReview> {
  const response = await serverFetch(`${trimBase(base)}/api/engine/game-review`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ pgn, budget }),
  });
  let body: unknown;
  try {
    body = await response.json();
  } catch (e) {
    if (!response.ok) throw new Error(`Erreur Game Review (${response.status})`);
    throw frenchFailure(e);
  }
  // Arrays are objects to `typeof`, but no review.
  const record =
    typeof body === 'object' && body !== null && !Array.isArray(body)
      ? (body as Record<string, unknown>)
      : null;
  const error = typeof record?.error === 'string' ? record.error : '';
  if (error) throw new Error(error);
  // A reply that is not an object would break every reader of the review.
  if (!response.ok || !record) throw new Error(`Erreur Game Review (${response.status})`);
  return record as unknown as GameReview;
}

/** The companion server's bot, which answers with the same record as the local one. */
export async function serverBotMove(
  base: string,
  fen: string,
  movesSan: readonly string[],
  config: BotConfig,
): Promise<BotMove> {
  const res = await serverFetch(`${trimBase(base)}/api/engine/bot-move`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ fen, movesSan, bot: config }),
  });
  if (!res.ok) throw new Error(`Erreur calcul Bot (${res.status})`);
  return (await res.json()) as BotMove;
}
