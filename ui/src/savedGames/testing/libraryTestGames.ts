// Tests only: library records with just the fields that matter to a case.
import type { SavedGame } from '../library';

export function savedGame(id: string, extra: Partial<SavedGame> = {}): SavedGame {
  return {
    id,
    timestamp: 0,
    playedAt: '12/03/2025 18:04:00',
    mode: 'bot',
    whiteName: 'Joueur',
    blackName: 'Bot Équilibré (1400)',
    resultLabel: 'En cours',
    pgn: '',
    ...extra,
  };
}
