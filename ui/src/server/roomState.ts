import type { PublicProfile } from './publicProfile';

type Side = 'white' | 'black';

/** The room as the companion server describes it to one connection. */
export interface RoomState {
  roomCode: string;
  gameId: string;
  status: 'waiting' | 'active' | 'finished';
  yourColor: Side | 'spectator';
  players: { white: string | null; black: string | null };
  profiles: { white: PublicProfile | null; black: PublicProfile | null };
  movesUci: string[];
  movesSan: string[];
  clocks: { whiteMs: number; blackMs: number; activeColor: Side };
  winner: Side | 'draw' | null;
  reason?: 'checkmate' | 'stalemate' | 'timeout' | 'resign' | 'insufficient';
  rematchVotes: { white: boolean; black: boolean };
}
