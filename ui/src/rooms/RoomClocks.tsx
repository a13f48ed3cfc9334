import type { ComponentChildren } from 'preact';
import type { Side } from '../chess/side';
import type { RoomController } from './roomController';
import { ClockDisplay } from '../board/ClockDisplay';

const SIDES: readonly Side[] = ['white', 'black'];

/**
 * The room's clocks for the player bars, as the server last sent them and counted from when
 * that state arrived. Only the side to move runs, and only while the game runs and the server
 * is reachable: after a lost connection they stand where they were until the server's next
 * state gives them again. No timeout is acted on here, the server ends the game.
 */
export function roomClocks(room: RoomController): Partial<Record<Side, ComponentChildren>> {
  const state = room.state.value;
  if (!state) return {};
  const receivedAt = room.receivedAt.value;
  const lostAt = room.lostAt.value;
  const out: Partial<Record<Side, ComponentChildren>> = {};
  for (const side of SIDES) {
    const toMove = state.status === 'active' && state.clocks.activeColor === side;
    const sent = side === 'white' ? state.clocks.whiteMs : state.clocks.blackMs;
    out[side] = (
      <ClockDisplay
        remainingMs={toMove && lostAt !== null ? Math.max(0, sent - (lostAt - receivedAt)) : sent}
        syncedAt={receivedAt}
        running={toMove && lostAt === null}
      />
    );
  }
  return out;
}
