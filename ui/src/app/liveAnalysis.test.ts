import { signal } from '@preact/signals';
import { describe, expect, it, vi } from 'vitest';
import type { PositionAnalysis } from '../chess/engine';
import {
  LIVE_SLOT,
  liveAnalysisDepth,
  watchLiveAnalysis,
  type AnalysisRequest,
} from './liveAnalysis';
import type { Mode } from './navigation';

describe('liveAnalysisDepth', () => {
  const game = (finished: boolean, humanToMove: boolean) => ({
    exists: true,
    finished,
    humanToMove,
  });
  it.each<[Mode, ReturnType<typeof game> | undefined, number | null]>([
    ['analysis', undefined, 13],
    ['bot_match', game(false, true), 10],
    ['bot_match', game(false, false), null],
    ['bot_match', game(true, true), null],
    ['multiplayer_match', undefined, null],
    ['home', undefined, null],
  ])('%s %j gives %s', (mode, bot, depth) => {
    expect(
      liveAnalysisDepth(mode, bot ?? { exists: false, finished: false, humanToMove: false }),
    ).toBe(depth);
  });

  it('waits in analysis while the local engine reviews a game, not in a bot game', () => {
    const none = { exists: false, finished: false, humanToMove: false };
    expect(liveAnalysisDepth('analysis', none, true)).toBeNull();
    expect(liveAnalysisDepth('bot_match', game(false, true), true)).toBe(10);
  });
});

function fakeRequest() {
  const calls: {
    fen: string;
    depth: number;
    signal: AbortSignal;
    slot: string;
    resolve: (a: PositionAnalysis) => void;
  }[] = [];
  const request: AnalysisRequest = (_base, fen, _sans, depth, _multipv, signal, slot) =>
    new Promise((resolve, reject) => {
      calls.push({ fen, depth, signal, slot, resolve });
      signal.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
    });
  return { calls, request };
}

describe('watchLiveAnalysis', () => {
  function setup() {
    const fen = signal('fen-a');
    const mode = signal<Mode>('analysis');
    const base = signal('http://127.0.0.1:4100');
    const depth = signal<number | null>(13);
    const { calls, request } = fakeRequest();
    const onChange = vi.fn();
    const onResult = vi.fn();
    const stop = watchLiveAnalysis({
      fen,
      mode,
      base,
      depth,
      sanPath: () => ['e4'],
      request,
      onChange,
      onResult,
    });
    return { fen, mode, base, depth, calls, onChange, onResult, stop };
  }

  it('asks again on each change and aborts the previous request', () => {
    const s = setup();
    expect(s.calls.map((c) => [c.fen, c.depth])).toEqual([['fen-a', 13]]);
    s.fen.value = 'fen-b';
    expect(s.calls[0].signal.aborted).toBe(true);
    s.base.value = 'http://10.0.0.2:4100';
    s.mode.value = 'bot_match';
    s.depth.value = 10;
    expect(s.calls.map((c) => [c.fen, c.depth])).toEqual([
      ['fen-a', 13],
      ['fen-b', 13],
      ['fen-b', 13],
      ['fen-b', 13],
      ['fen-b', 10],
    ]);
    expect(s.calls.slice(0, 4).every((c) => c.signal.aborted)).toBe(true);
    expect(s.onChange).toHaveBeenCalledTimes(5);
    // All in one slot of the host's engine queue: each search replaces the one before.
    expect(new Set(s.calls.map((c) => c.slot))).toEqual(new Set([LIVE_SLOT]));
    s.stop();
    expect(s.calls[4].signal.aborted).toBe(true);
  });

  it('does not ask when nothing it depends on changed, nor when no analysis applies', () => {
    const s = setup();
    s.fen.value = 'fen-a';
    expect(s.calls).toHaveLength(1);
    s.depth.value = null;
    expect(s.calls).toHaveLength(1);
    expect(s.calls[0].signal.aborted).toBe(true);
    expect(s.onChange).toHaveBeenCalledTimes(2);
    s.stop();
  });

  it('hands over results, and stays silent on failures', async () => {
    const s = setup();
    const result = { fen: 'fen-a' } as PositionAnalysis;
    s.calls[0].resolve(result);
    await Promise.resolve();
    expect(s.onResult).toHaveBeenCalledWith(result);
    s.fen.value = 'fen-b';
    await new Promise((r) => setTimeout(r, 0));
    expect(s.onResult).toHaveBeenCalledTimes(1);
    s.stop();
  });
});
