import { computed, signal } from '@preact/signals';
import { MoveTree } from '../chess/tree';
import type { RoomState } from '../server/roomState';

export type { RoomState };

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
