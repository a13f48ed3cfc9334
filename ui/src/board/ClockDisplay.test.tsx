import { act, render } from '@testing-library/preact';
import { options, render as renderNow } from 'preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ClockDisplay } from './ClockDisplay';

const T0 = 1_700_000_000_000;

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(T0);
});
afterEach(() => vi.useRealTimers());

const clockOf = (container: Element) => container.querySelector('[data-testid="clock"]')!;

describe('ClockDisplay', () => {
  it('counts a running clock down from its last setting, in tenths and red below 20 s', () => {
    const { container } = render(
      <ClockDisplay remainingMs={21_000} syncedAt={T0 - 500} running={true} />,
    );
    const clock = clockOf(container);
    expect(clock.textContent).toBe('00:20');
    expect(clock.getAttribute('data-look')).toBe('running');
    expect(clock.className).toContain('bg-amber-500');
    act(() => void vi.advanceTimersByTime(11_100));
    expect(clock.textContent).toBe('0:09.4');
    expect(clock.getAttribute('data-look')).toBe('low');
    expect(clock.className).toContain('animate-pulse');
    expect(clock.className).toContain('text-white');
  });

  it('keeps a stopped clock still, with no timer at all', () => {
    const { container } = render(
      <ClockDisplay remainingMs={9_400} syncedAt={T0 - 5_000} running={false} />,
    );
    expect(clockOf(container).textContent).toBe('0:09.4');
    expect(clockOf(container).getAttribute('data-look')).toBe('stopped');
    expect(vi.getTimerCount()).toBe(0);
  });

  it('calls the timeout once when a running clock reaches zero', () => {
    const onTimeout = vi.fn();
    const { container } = render(
      <ClockDisplay remainingMs={1_000} syncedAt={T0} running={true} onTimeout={onTimeout} />,
    );
    act(() => void vi.advanceTimersByTime(900));
    expect(onTimeout).not.toHaveBeenCalled();
    act(() => void vi.advanceTimersByTime(500));
    act(() => void vi.advanceTimersByTime(2_000));
    expect(onTimeout).toHaveBeenCalledTimes(1);
    expect(clockOf(container).textContent).toBe('0:00.0');
  });

  it('notices at once a time that ran out while it was not shown', () => {
    const onTimeout = vi.fn();
    render(
      <ClockDisplay
        remainingMs={30_000}
        syncedAt={T0 - 45_000}
        running={true}
        onTimeout={onTimeout}
      />,
    );
    expect(onTimeout).toHaveBeenCalledTimes(1);
  });

  it('stops its timer when the clock stops or the display goes', () => {
    const { rerender, unmount } = render(
      <ClockDisplay remainingMs={60_000} syncedAt={T0} running={true} />,
    );
    expect(vi.getTimerCount()).toBe(1);
    act(() =>
      rerender(<ClockDisplay remainingMs={58_000} syncedAt={T0 + 2_000} running={false} />),
    );
    expect(vi.getTimerCount()).toBe(0);
    act(() => rerender(<ClockDisplay remainingMs={58_000} syncedAt={T0 + 2_000} running={true} />));
    expect(vi.getTimerCount()).toBe(1);
    act(() => unmount());
    expect(vi.getTimerCount()).toBe(0);
  });

  it('shows a stopped clock as stopped even when the frame that runs its effects comes late', () => {
    // A window in the background may paint late: the old timer fires before its cleanup.
    const frames: (() => void)[] = [];
    options.requestAnimationFrame = (cb: () => void) => void frames.push(cb);
    const paint = () => {
      while (frames.length > 0) frames.shift()!();
    };
    const host = document.createElement('div');
    const shown = () => {
      paint();
      return [clockOf(host).getAttribute('data-look'), clockOf(host).textContent];
    };
    try {
      renderNow(<ClockDisplay remainingMs={60_000} syncedAt={T0} running={true} />, host);
      paint();
      vi.advanceTimersByTime(2_950);
      expect(shown()).toEqual(['running', '00:57']);
      renderNow(<ClockDisplay remainingMs={57_050} syncedAt={T0 + 2_950} running={false} />, host);
      vi.advanceTimersByTime(1_000);
      expect(shown()).toEqual(['stopped', '00:57']);
      vi.advanceTimersByTime(5_000);
      expect(shown()).toEqual(['stopped', '00:57']);
    } finally {
      renderNow(null, host);
      paint();
      delete options.requestAnimationFrame;
    }
  });

  it('redraws only when its text changes', () => {
    const { container } = render(
      <ClockDisplay remainingMs={300_000} syncedAt={T0} running={true} />,
    );
    const text = clockOf(container).firstChild!;
    const observer = new MutationObserver(() => {});
    observer.observe(container, {
      subtree: true,
      characterData: true,
      childList: true,
      attributes: true,
    });
    for (let i = 0; i < 30; i++) act(() => void vi.advanceTimersByTime(100));
    act(() => void vi.advanceTimersByTime(50));
    const changes = observer.takeRecords();
    observer.disconnect();
    // Thirty refreshes, three new texts, each written into the same text node.
    expect(changes.map((r) => [r.type, r.target])).toEqual([
      ['characterData', text],
      ['characterData', text],
      ['characterData', text],
    ]);
    expect(clockOf(container).textContent).toBe('04:57');
  });
});
