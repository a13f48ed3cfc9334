// What a chess clock shows: the time left now, its text and its look.

/** Below this a running clock shows tenths and turns red. */
export const LOW_TIME_MS = 20_000;

/** Time left at `now`: a running clock counts down from its last synchronisation. */
export function shownMs(
  remainingMs: number,
  syncedAt: number,
  running: boolean,
  now: number,
): number {
  return running ? Math.max(0, remainingMs - (now - syncedAt)) : Math.max(0, remainingMs);
}

const two = (n: number) => String(n).padStart(2, '0');

/** "0:09.4" below 20 s, else "mm:ss" with at least two digits each ("03:02", "125:00"). */
export function clockText(ms: number): string {
  const left = Math.max(0, ms);
  if (left < LOW_TIME_MS) {
    const tenths = Math.floor(left / 100);
    return `0:${two(Math.floor(tenths / 10))}.${tenths % 10}`;
  }
  const seconds = Math.floor(left / 1000);
  return `${two(Math.floor(seconds / 60))}:${two(seconds % 60)}`;
}

export type ClockLook = 'low' | 'running' | 'stopped';

export function clockLook(ms: number, running: boolean): ClockLook {
  if (!running) return 'stopped';
  return ms < LOW_TIME_MS ? 'low' : 'running';
}
