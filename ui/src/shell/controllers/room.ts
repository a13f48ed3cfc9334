import { computed, signal } from '@preact/signals';
import { MoveTree } from '../../chess/tree';
import type { PublicProfile } from '../stats';
import type { Side } from './navigation';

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

/** Replays the room's moves from the start; stops at the first move that does not play. */
export function treeFromRoomMoves(movesUci: readonly string[]): MoveTree {
  const tree = new MoveTree();
  for (const uci of movesUci) if (!tree.playUci(uci)) break;
  return tree;
}

/**
 * Online room state. The socket dialogue lands with the room panel; until then creating
 * and joining only record what was asked, so the home screen and start-up can call them.
 */
export class RoomController {
  readonly state = signal<RoomState | null>(null);
  readonly error = signal<string | null>(null);
  /** The code typed on the home screen. */
  readonly typedCode = signal('');
  /** The code last asked to join (the room to rejoin). */
  readonly rejoinCode = signal<string | null>(null);
  readonly createRequested = signal(0);

  /** The shown tree in "multiplayer_match": empty before the first state. */
  readonly tree = computed(() => treeFromRoomMoves(this.state.value?.movesUci ?? []));

  createRoom(): void {
    this.createRequested.value += 1;
  }

  /** Codes are shown and sent in capitals; a blank code does nothing. */
  joinRoom(code: string): void {
    const clean = code.trim().toUpperCase();
    if (!clean) return;
    this.rejoinCode.value = clean;
  }

  /** A move from the board; the room referees it once the socket lands. */
  sendMove(_uci: string): void {}
}
