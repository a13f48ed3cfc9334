import type { Side } from '../chess/side';
import { TIME_CONTROLS, type TimeControl } from '../chess/timeControls';

/** Both sides' remaining time (null without a clock) and when they were last set. */
export interface MatchClocks {
  white: number | null;
  black: number | null;
  /** Wall-clock ms of the last setting; displays count down from it. */
  syncedAt: number;
}

/** An index outside the table plays without a clock. */
export function timeControlAt(index: number): TimeControl {
  return TIME_CONTROLS[index] ?? TIME_CONTROLS[0];
}

export function initialClocks(control: TimeControl, now: number): MatchClocks {
  const ms = control.initialSeconds > 0 ? control.initialSeconds * 1000 : null;
  return { white: ms, black: ms, syncedAt: now };
}

/** The mover's clock after a move that took `elapsedMs`, the increment added. */
export function chargeMove(
  clocks: MatchClocks,
  mover: Side,
  elapsedMs: number,
  control: TimeControl,
  now: number,
): MatchClocks {
  const left = clocks[mover];
  if (left === null) return clocks;
  const next = Math.max(0, left - elapsedMs + control.incrementSeconds * 1000);
  return { ...clocks, [mover]: next, syncedAt: now };
}

/** The side whose clock runs: the side to move, once a move exists, until the game ends. */
export function runningSide(
  clocks: MatchClocks,
  s: { hasMove: boolean; ended: boolean; turn: Side },
): Side | null {
  if (clocks[s.turn] === null || !s.hasMove || s.ended) return null;
  return s.turn;
}
