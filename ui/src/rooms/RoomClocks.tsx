import type { ComponentChildren } from 'preact';
import type { Side } from '../chess/side';
import type { RoomController } from './roomController';
import { StandInClock } from './StandInClock';

const SIDES: readonly Side[] = ['white', 'black'];

/**
 * The room's clocks for the player bars, as the server last sent them and counted from when
 * that state arrived. Only the side to move runs, and only while the game runs; no timeout is
 * acted on here, the server ends the game.
 */
export function roomClocks(room: RoomController): Partial<Record<Side, ComponentChildren>> {
  const state = room.state.value;
  if (!state) return {};
  const receivedAt = room.receivedAt.value;
  const out: Partial<Record<Side, ComponentChildren>> = {};
  for (const side of SIDES) {
    out[side] = (
      <StandInClock
        remainingMs={side === 'white' ? state.clocks.whiteMs : state.clocks.blackMs}
        syncedAt={receivedAt}
        running={state.status === 'active' && state.clocks.activeColor === side}
      />
    );
  }
  return out;
}
