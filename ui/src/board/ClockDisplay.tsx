import { useComputed, useSignal } from '@preact/signals';
import { useEffect, useRef } from 'preact/hooks';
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

const BOX =
  'inline-block h-8 w-[5.5rem] shrink-0 rounded-lg text-center font-mono text-lg leading-8 font-bold tabular-nums';
const LOOK_CLASS: Record<ClockLook, string> = {
  low: 'bg-red-600 text-white animate-pulse',
  running: 'bg-amber-500 text-[#09090b]',
  stopped: 'bg-zinc-800 text-zinc-400',
};

/**
 * One side's clock. It computes what it shows from the last synchronisation, so its owner
 * need not update it while it runs. Its text and look are signals bound to the element: a
 * refresh that changes the text writes that one text node, and nothing renders again.
 */
export function ClockDisplay({
  remainingMs,
  syncedAt,
  running,
  onTimeout,
  now = Date.now,
}: ClockDisplayProps) {
  const ms = shownMs(remainingMs, syncedAt, running, now());
  const text = useSignal(clockText(ms));
  const look = useSignal(clockLook(ms, running));
  // New inputs from the owner (a move, a stop): show them at once.
  text.value = clockText(ms);
  look.value = clockLook(ms, running);
  const className = useComputed(() => `${BOX} ${LOOK_CLASS[look.value]}`);
  const fired = useRef<string | null>(null);
  const timeout = useRef(onTimeout);
  timeout.current = onTimeout;
  // The inputs of the last render: a timer left from older ones (its cleanup waits for the
  // next frame) must not write over what that render showed.
  const inputs = useRef('');
  inputs.current = `${syncedAt}|${remainingMs}|${running}`;

  useEffect(() => {
    if (!running) return;
    const key = `${syncedAt}|${remainingMs}|${running}`;
    const check = () => {
      if (inputs.current !== key) return;
      const left = shownMs(remainingMs, syncedAt, true, now());
      text.value = clockText(left);
      look.value = clockLook(left, true);
      if (left <= 0 && fired.current !== key) {
        fired.current = key;
        timeout.current?.();
      }
    };
    check();
    const timer = setInterval(check, CLOCK_REFRESH_MS);
    return () => clearInterval(timer);
  }, [remainingMs, syncedAt, running, now, text, look]);

  return (
    <span
      class={className}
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
