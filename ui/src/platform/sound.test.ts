import { describe, expect, it } from 'vitest';
import { SoundPlayer } from './sound';

type Event = [string, ...(number | string)[]];

/** Records what a sound asks of the audio graph, with times relative to `now`. */
class FakeAudioContext {
  static created = 0;
  static log: Event[] = [];
  currentTime = 10;
  state = 'suspended';
  destination = { name: 'out' };
  resumed = 0;

  constructor() {
    FakeAudioContext.created += 1;
  }
  resume() {
    this.resumed += 1;
    return Promise.resolve();
  }
  private param(label: string) {
    const log = FakeAudioContext.log;
    const at = (t: number) => Math.round((t - this.currentTime) * 1000) / 1000;
    return {
      value: 1,
      setValueAtTime: (v: number, t: number) => log.push([`${label}.set`, v, at(t)]),
      linearRampToValueAtTime: (v: number, t: number) => log.push([`${label}.lin`, v, at(t)]),
      exponentialRampToValueAtTime: (v: number, t: number) => log.push([`${label}.exp`, v, at(t)]),
    };
  }
  createGain() {
    return { gain: this.param('gain'), connect: () => {} };
  }
  createOscillator() {
    const log = FakeAudioContext.log;
    const osc = {
      type: 'sine',
      frequency: this.param('freq'),
      connect: () => {},
      start: (t: number) => log.push(['start', osc.type, Math.round((t - 10) * 1000) / 1000]),
      stop: (t: number) => log.push(['stop', Math.round((t - 10) * 1000) / 1000]),
    };
    return osc;
  }
}

function player() {
  FakeAudioContext.created = 0;
  FakeAudioContext.log = [];
  return new SoundPlayer({ AudioContext: FakeAudioContext as unknown as new () => AudioContext });
}

const ms = (t: number) => Math.round(t * 1000) / 1000;

const tap = (at: number, hz: number, peak: number): Event[] => [
  ['freq.set', hz, at],
  ['freq.exp', 52, ms(at + 0.065)],
  ['gain.set', 0.001, at],
  ['gain.lin', peak, ms(at + 0.006)],
  ['gain.exp', 0.001, ms(at + 0.075)],
  ['start', 'triangle', at],
  ['stop', ms(at + 0.08)],
];

const note = (at: number, hz: number): Event[] => [
  ['freq.set', hz, at],
  ['gain.set', 0.001, at],
  ['gain.lin', 0.16, ms(at + 0.015)],
  ['gain.exp', 0.001, ms(at + 0.32)],
  ['start', 'triangle', at],
  ['stop', ms(at + 0.34)],
];

describe('SoundPlayer', () => {
  it.each<[string, (p: SoundPlayer) => void, Event[]]>([
    ['move', (p) => p.playMove(), tap(0, 165, 0.26)],
    ['capture', (p) => p.playCapture(), [...tap(0, 240, 0.34), ...tap(0.022, 115, 0.28)]],
    ['castle', (p) => p.playCastle(), [...tap(0, 165, 0.24), ...tap(0.09, 145, 0.22)]],
    [
      'check',
      (p) => p.playCheck(),
      [
        ['freq.set', 587.33, 0],
        ['freq.set', 880, 0.06],
        ['gain.set', 0.001, 0],
        ['gain.lin', 0.18, 0.01],
        ['gain.exp', 0.001, 0.22],
        ['start', 'sine', 0],
        ['stop', 0.24],
      ],
    ],
    [
      'win',
      (p) => p.playGameEnd(),
      [...note(0, 523.25), ...note(0.09, 659.25), ...note(0.18, 783.99)],
    ],
    [
      'loss',
      (p) => p.playGameEnd(false),
      [...note(0, 392), ...note(0.09, 349.23), ...note(0.18, 329.63)],
    ],
  ])('%s plays its exact envelope', (_, play, expected) => {
    const p = player();
    play(p);
    const log = FakeAudioContext.log.map(([what, ...rest]) => [
      what,
      ...rest.map((v) => (typeof v === 'number' ? Math.round(v * 1000) / 1000 : v)),
    ]);
    expect(log).toEqual(expected);
  });

  it('makes no context while muted, and one when a sound is played unmuted', () => {
    const p = player();
    p.muted = true;
    p.playMove();
    p.playGameEnd();
    expect(FakeAudioContext.created).toBe(0);
    expect(p.ctx).toBeNull();
    p.muted = false;
    p.playMove();
    p.playCheck();
    expect(FakeAudioContext.created).toBe(1);
    expect((p.ctx as unknown as FakeAudioContext).resumed).toBeGreaterThan(0);
  });

  it('applies the volume to the master gain at each sound', () => {
    const p = player();
    p.volume = 0.5;
    p.playMove();
    expect(p.master?.gain.value).toBe(0.5);
    p.volume = 0;
    p.playMove();
    expect(p.master?.gain.value).toBe(0);
    expect(FakeAudioContext.log.filter(([w]) => w === 'start')).toHaveLength(2);
  });

  it('stays silent without an audio facility or when the context fails', () => {
    expect(() => new SoundPlayer({}).playCapture()).not.toThrow();
    const broken = new SoundPlayer({
      AudioContext: class {
        constructor() {
          throw new Error('no device');
        }
      } as unknown as new () => AudioContext,
    });
    expect(() => broken.playGameEnd()).not.toThrow();
    expect(broken.ctx).toBeNull();
  });
});
