import { useEffect, useRef, useState } from 'preact/hooks';
import { clockLook, clockText, shownMs, type ClockLook } from './clockFace';

export interface ClockDisplayProps {
  /** Remaining time when the clocks were last set. */
  remainingMs: number;
  /** Wall-clock time (ms since the epoch) of that setting. */
  syncedAt: number;
  running: boolean;
  /** Called once when a running clock reaches zero. */
  onTimeout?: () => void;
  /** Wall clock; tests pass their own. */
  now?: () => number;
}

export const CLOCK_REFRESH_MS = 100;

const LOOK_CLASS: Record<ClockLook, string> = {
  low: 'bg-red-600 text-white animate-pulse',
  running: 'bg-amber-500 text-[#09090b]',
  stopped: 'bg-zinc-800 text-zinc-400',
};

/**
 * One side's clock. It computes what it shows from the last synchronisation, so it needs no
 * update from its owner while it runs: only this element redraws, and only when its text or
 * look changes.
 */
export function ClockDisplay({
  remainingMs,
  syncedAt,
  running,
  onTimeout,
  now = Date.now,
}: ClockDisplayProps) {
  const ms = shownMs(remainingMs, syncedAt, running, now());
  const [, redraw] = useState(0);
  const shown = useRef({ text: '', look: '' });
  const fired = useRef<string | null>(null);
  const timeout = useRef(onTimeout);
  timeout.current = onTimeout;
  const text = clockText(ms);
  const look = clockLook(ms, running);
  shown.current = { text, look };

  useEffect(() => {
    if (!running) return;
    const key = `${syncedAt}|${remainingMs}`;
    const check = () => {
      const left = shownMs(remainingMs, syncedAt, true, now());
      if (left <= 0 && fired.current !== key) {
        fired.current = key;
        timeout.current?.();
      }
      const s = shown.current;
      if (clockText(left) !== s.text || clockLook(left, true) !== s.look) redraw((n) => n + 1);
    };
    check();
    const timer = setInterval(check, CLOCK_REFRESH_MS);
    return () => clearInterval(timer);
  }, [remainingMs, syncedAt, running, now]);

  return (
    <span
      class={`inline-block h-8 w-[5.5rem] shrink-0 rounded-lg text-center font-mono text-lg leading-8 font-bold tabular-nums ${LOOK_CLASS[look]}`}
      // A fixed box: a new text never lays out anything around it.
      style={{ contain: 'strict' }}
      data-testid="clock"
      data-look={look}
      role="timer"
    >
      {text}
    </span>
  );
}
