// The library record of an online game: one per game id, rewritten on every state.
import { lookupOpening } from '../chess/openings';
import { playedAtText, type PlayerResult, type SavedGame } from '../savedGames/library';
import type { RoomState } from '../server/roomState';
import { reasonText, SIDE_NAME } from './roomRules';

export const roomRecordId = (gameId: string): string => `mp_${gameId}`;

function playerResult(state: RoomState): PlayerResult | undefined {
  if (state.status !== 'finished') return undefined;
  // A finished game without a winner is shown as "Match nul"; the record says the same.
  if (state.winner !== 'white' && state.winner !== 'black') return 'draw';
  return state.winner === state.yourColor ? 'win' : 'loss';
}

/**
 * The record of a seated player's game, or null when there is nothing to keep (a spectator,
 * no move yet). `existing` is the record already in the library under the same id: its first
 * time and any accuracy a review found are kept.
 */
export function roomRecord(
  state: RoomState,
  existing: SavedGame | undefined,
  now: number,
  pgn: string,
): SavedGame | null {
  if (state.yourColor === 'spectator' || state.movesUci.length === 0) return null;
  const finished = state.status === 'finished';
  const timestamp = existing?.timestamp ?? now;
  const record: SavedGame = {
    id: roomRecordId(state.gameId),
    timestamp,
    playedAt: existing?.playedAt ?? playedAtText(timestamp),
    mode: 'multiplayer',
    whiteName: state.players.white ?? SIDE_NAME.white,
    blackName: state.players.black ?? SIDE_NAME.black,
    resultLabel: finished ? (reasonText(state.reason) ?? 'Terminée') : 'Non terminée',
    playerColor: state.yourColor,
    inProgress: !finished,
    pgn,
  };
  const result = playerResult(state);
  if (result) record.playerResult = result;
  const opening = lookupOpening(state.movesSan);
  if (opening) record.openingName = opening.name;
  if (existing?.accuracy) record.accuracy = existing.accuracy;
  return record;
}

/** What "Voir le bilan" opens: the library record when there is one, else the bare moves. */
export function reviewSource(
  state: RoomState,
  games: readonly SavedGame[],
): { pgn: string; saved?: SavedGame } {
  const id = roomRecordId(state.gameId);
  const saved = games.find((g) => g.id === id);
  return saved ? { pgn: saved.pgn, saved } : { pgn: state.movesSan.join(' ') };
}
