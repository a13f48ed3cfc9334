import { Chessground } from 'chessground';
import { describe, expect, it } from 'vitest';
import { widgetAnimation } from './animation';

describe('widgetAnimation', () => {
  it.each([
    [0, false, 0],
    [50, true, 70],
    [100, true, 100],
    [400, true, 400],
  ])('%i ms drives the real widget: animated %s, %i ms', (ms, enabled, duration) => {
    const el = document.createElement('div');
    const cg = Chessground(el, { animation: { enabled: true, duration: 200 } });
    cg.set({ animation: widgetAnimation(ms) });
    expect(cg.state.animation).toMatchObject({ enabled, duration });
    cg.destroy();
  });
});
