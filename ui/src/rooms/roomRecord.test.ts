import { describe, expect, it } from 'vitest';
import type { SavedGame } from '../savedGames/library';
import type { RoomState } from '../server/roomState';
import { reviewSource, roomRecord } from './roomRecord';
import { roomStateFrame } from './testing/fakeRoomSocket';

const state = (over: Partial<RoomState>): RoomState => {
  const frame = roomStateFrame({ movesUci: ['f2f3'], movesSan: ['f3'], ...over });
  delete frame.type;
  return frame as unknown as RoomState;
};
const finished = (over: Partial<RoomState>) => state({ status: 'finished', ...over });

describe('the library record of an online game', () => {
  it.each<[string, RoomState, Partial<SavedGame>]>([
    [
      'won by the player',
      finished({ winner: 'white', reason: 'checkmate' }),
      { playerResult: 'win', resultLabel: 'échec et mat', inProgress: false },
    ],
    [
      'lost by the player (Black)',
      finished({ yourColor: 'black', winner: 'white', reason: 'timeout' }),
      { playerResult: 'loss', resultLabel: 'temps écoulé', playerColor: 'black' },
    ],
    [
      'drawn',
      finished({ winner: 'draw', reason: 'insufficient' }),
      { playerResult: 'draw', resultLabel: 'matériel insuffisant' },
    ],
    [
      'finished without a winner, as the panel says "Match nul"',
      finished({ winner: null, reason: 'stalemate' }),
      { playerResult: 'draw', resultLabel: 'pat' },
    ],
    [
      'finished for a reason this version does not know',
      finished({ winner: 'black', reason: 'agreement' as never }),
      { playerResult: 'loss', resultLabel: 'Terminée' },
    ],
    ['still running', state({}), { resultLabel: 'Non terminée', inProgress: true }],
    [
      'with a seat still empty',
      state({ players: { white: 'Léa', black: null } }),
      { whiteName: 'Léa', blackName: 'Noirs' },
    ],
  ])('%s', (_name, s, expected) => {
    const record = roomRecord(s, undefined, 5, '1. f3 *');
    expect(record).toMatchObject({ id: `mp_${s.gameId}`, mode: 'multiplayer', ...expected });
    if (s.status !== 'finished') expect(record).not.toHaveProperty('playerResult');
  });

  it('is not written for a spectator or before the first move', () => {
    expect(roomRecord(state({ yourColor: 'spectator' }), undefined, 5, '1. f3 *')).toBeNull();
    expect(roomRecord(state({ movesUci: [], movesSan: [] }), undefined, 5, '*')).toBeNull();
  });
});

describe('"Voir le bilan"', () => {
  const s = finished({ movesUci: ['f2f3', 'e7e5'], movesSan: ['f3', 'e5'], winner: 'black' });

  it('opens the library record with its PGN when there is one', () => {
    const saved = roomRecord(s, undefined, 5, '1. f3 e5 *')!;
    const other = { ...saved, id: 'bot_1_abcd', pgn: '1. e4 *' };
    expect(reviewSource(s, [other, saved])).toEqual({ pgn: '1. f3 e5 *', saved });
  });

  it('falls back to the moves joined with spaces', () => {
    expect(reviewSource(s, [])).toEqual({ pgn: 'f3 e5' });
  });
});
