// Reachability of the companion server: one check, and the poll the main view runs.
import { serverFetch, trimBase } from './client';

export const HEALTH_INTERVAL_MS = 8000;

/**
 * True when the server answers 2xx with a JSON object, or 503 with `"status":"degraded"` (no
 * engine can start, but rooms and Chess.com still work: the server is reachable, and each engine
 * request says what failed). Any other failure is false.
 */
export async function checkHealth(base: string, signal?: AbortSignal): Promise<boolean> {
  try {
    const reply = await serverFetch(`${trimBase(base)}/api/health`, { signal });
    if (!reply.ok && reply.status !== 503) return false;
    const body: unknown = JSON.parse(await reply.text());
    if (body === null || typeof body !== 'object' || Array.isArray(body)) return false;
    return reply.ok || (body as { status?: unknown }).status === 'degraded';
  } catch {
    return false;
  }
}

export type HealthCheck = (base: string, signal: AbortSignal) => Promise<boolean>;

/**
 * Checks `base` at once and then every interval; `setBase` with another address restarts it.
 * Answers of a stopped poll, and answers older than one already applied, are dropped.
 */
export class HealthPoller {
  private base: string | null = null;
  private timer: ReturnType<typeof setInterval> | null = null;
  private abort: AbortController | null = null;
  private sent = 0;
  private applied = 0;

  constructor(
    private readonly onStatus: (online: boolean) => void,
    private readonly check: HealthCheck = checkHealth,
    private readonly intervalMs = HEALTH_INTERVAL_MS,
  ) {}

  setBase(base: string): void {
    if (base === this.base && this.timer !== null) return;
    this.stop();
    this.base = base;
    this.abort = new AbortController();
    const signal = this.abort.signal;
    const tick = () => {
      const n = ++this.sent;
      void this.check(base, signal)
        .catch(() => false)
        .then((online) => {
          if (signal.aborted || n < this.applied) return;
          this.applied = n;
          this.onStatus(online);
        });
    };
    tick();
    this.timer = setInterval(tick, this.intervalMs);
  }

  stop(): void {
    if (this.timer !== null) clearInterval(this.timer);
    this.timer = null;
    this.abort?.abort();
    this.abort = null;
  }
}
