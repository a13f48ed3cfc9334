// Every sound is synthesised: wooden taps for moves, a chime for check, a figure for game ends.

type AudioContextCtor = new () => AudioContext;

interface AudioWindow {
  AudioContext?: AudioContextCtor;
  webkitAudioContext?: AudioContextCtor;
}

interface Envelope {
  type: OscillatorType;
  /** Frequencies as [hz, seconds after the start] steps; the first one is at 0. */
  steps: [number, number][];
  /** Exponential slide of the frequency to [hz, seconds after the start]. */
  slideTo?: [number, number];
  peak: number;
  attack: number;
  release: number;
  stop: number;
}

const WIN_NOTES = [523.25, 659.25, 783.99]; // C5 E5 G5
const LOSS_NOTES = [392, 349.23, 329.63]; // G4 F4 E4

export class SoundPlayer {
  ctx: AudioContext | null = null;
  muted = false;
  volume = 1;
  master: GainNode | null = null;

  constructor(
    private readonly host: AudioWindow | undefined = typeof window !== 'undefined'
      ? (window as unknown as AudioWindow)
      : undefined,
  ) {}

  /** The audio context, created at the first sound while not muted; null means silence. */
  ensureContext(): AudioContext | null {
    if (this.muted || !this.host) return null;
    try {
      if (!this.ctx) {
        const Ctor = this.host.AudioContext ?? this.host.webkitAudioContext;
        if (!Ctor) return null;
        const ctx = new Ctor();
        const master = ctx.createGain();
        master.connect(ctx.destination);
        this.ctx = ctx;
        this.master = master;
      }
      if (this.master) this.master.gain.value = this.volume;
      // The webview keeps a context suspended until the page has been interacted with.
      if (this.ctx.state === 'suspended') void this.ctx.resume().catch(() => {});
      return this.ctx;
    } catch {
      return null;
    }
  }

  private tone(delay: number, e: Envelope): void {
    const ctx = this.ensureContext();
    if (!ctx) return;
    try {
      const t = ctx.currentTime + delay;
      const osc = ctx.createOscillator();
      const gain = ctx.createGain();
      osc.type = e.type;
      for (const [hz, at] of e.steps) osc.frequency.setValueAtTime(hz, t + at);
      if (e.slideTo) osc.frequency.exponentialRampToValueAtTime(e.slideTo[0], t + e.slideTo[1]);
      gain.gain.setValueAtTime(0.001, t);
      gain.gain.linearRampToValueAtTime(e.peak, t + e.attack);
      gain.gain.exponentialRampToValueAtTime(0.001, t + e.release);
      osc.connect(gain);
      gain.connect(this.master ?? ctx.destination);
      osc.start(t);
      osc.stop(t + e.stop);
    } catch {
      // A context that cannot play stays silent.
    }
  }

  woodTap(delay: number, frequency: number, peak: number): void {
    this.tone(delay, {
      type: 'triangle',
      steps: [[frequency, 0]],
      slideTo: [52, 0.065],
      peak,
      attack: 0.006,
      release: 0.075,
      stop: 0.08,
    });
  }

  playMove(): void {
    this.woodTap(0, 165, 0.26);
  }

  playCapture(): void {
    this.woodTap(0, 240, 0.34);
    this.woodTap(0.022, 115, 0.28);
  }

  playCastle(): void {
    this.woodTap(0, 165, 0.24);
    this.woodTap(0.09, 145, 0.22);
  }

  playCheck(): void {
    this.tone(0, {
      type: 'sine',
      steps: [
        [587.33, 0],
        [880, 0.06],
      ],
      peak: 0.18,
      attack: 0.01,
      release: 0.22,
      stop: 0.24,
    });
  }

  /** Rising figure for a win, falling for a loss. */
  playGameEnd(win = true): void {
    (win ? WIN_NOTES : LOSS_NOTES).forEach((hz, n) =>
      this.tone(n * 0.09, {
        type: 'triangle',
        steps: [[hz, 0]],
        peak: 0.16,
        attack: 0.015,
        release: 0.32,
        stop: 0.34,
      }),
    );
  }
}

/** The interface's one player; the main view keeps `muted` and `volume` in step with settings. */
export const soundPlayer = new SoundPlayer();
