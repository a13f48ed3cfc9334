import { useEffect, useState } from 'preact/hooks';

// A plain clock for the player bars until the shared clock display replaces it.

export interface StandInClockProps {
  remainingMs: number;
  syncedAt: number;
  running: boolean;
}

const two = (n: number) => String(n).padStart(2, '0');

function clockText(ms: number): string {
  const left = Math.max(0, ms);
  if (left < 20_000) {
    const tenths = Math.floor(left / 100);
    return `0:${two(Math.floor(tenths / 10))}.${tenths % 10}`;
  }
  const seconds = Math.floor(left / 1000);
  return `${two(Math.floor(seconds / 60))}:${two(seconds % 60)}`;
}

export function StandInClock({ remainingMs, syncedAt, running }: StandInClockProps) {
  const [now, setNow] = useState(Date.now);
  useEffect(() => {
    if (!running) return;
    const timer = setInterval(() => setNow(Date.now()), 100);
    return () => clearInterval(timer);
  }, [running]);
  const ms = running
    ? Math.max(0, remainingMs - (Math.max(now, syncedAt) - syncedAt))
    : remainingMs;
  const look = !running
    ? 'bg-zinc-800 text-zinc-400'
    : ms < 20_000
      ? 'bg-red-600 text-white animate-pulse'
      : 'bg-amber-500 text-[#09090b]';
  return (
    <span
      class={`inline-block h-8 w-[5.5rem] shrink-0 rounded-lg text-center font-mono text-lg leading-8 font-bold tabular-nums ${look}`}
      data-testid="clock"
      role="timer"
    >
      {clockText(ms)}
    </span>
  );
}
