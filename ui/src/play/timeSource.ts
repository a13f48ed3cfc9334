/** The times and waits of the bot game, replaced by a hand-driven clock in tests. */
export interface TimeSource {
  /** Wall clock, ms since the epoch (what clock displays count from). */
  now(): number;
  /** Monotonic ms (what a move's thinking time is measured with). */
  monotonic(): number;
  /** Resolves after `ms` milliseconds. */
  delay(ms: number): Promise<void>;
}

export const realTime: TimeSource = {
  now: () => Date.now(),
  monotonic: () => performance.now(),
  delay: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
};
