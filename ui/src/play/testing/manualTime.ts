import type { TimeSource } from '../timeSource';

/** A clock that moves only when told; waits resolve as time passes them. */
export class ManualTime implements TimeSource {
  private wall: number;
  private mono = 0;
  private waits: { at: number; resolve: () => void }[] = [];

  constructor(startWall = 1_700_000_000_000) {
    this.wall = startWall;
  }

  now = (): number => this.wall;
  monotonic = (): number => this.mono;

  delay = (ms: number): Promise<void> =>
    new Promise((resolve) => {
      this.waits.push({ at: this.mono + Math.max(0, ms), resolve });
    });

  /** Moves both clocks on and resolves the waits that are due, then lets promises settle. */
  async advance(ms: number): Promise<void> {
    this.wall += ms;
    this.mono += ms;
    const due = this.waits.filter((w) => w.at <= this.mono);
    this.waits = this.waits.filter((w) => w.at > this.mono);
    for (const w of due) w.resolve();
    await settle();
  }

  /** Number of waits not yet over. */
  get pending(): number {
    return this.waits.length;
  }
}

/** Lets every promise reaction queued so far run. */
export async function settle(): Promise<void> {
  for (let i = 0; i < 10; i++) await Promise.resolve();
  await new Promise((r) => setTimeout(r, 0));
}
