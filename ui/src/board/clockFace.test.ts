import { describe, expect, it } from 'vitest';
import { clockLook, clockText, shownMs } from './clockFace';

describe('clockText', () => {
  it.each([
    [9_400, '0:09.4'],
    [9_499, '0:09.4'],
    [19_999, '0:19.9'],
    [20_000, '00:20'],
    [182_000, '03:02'],
    [181_999, '03:01'],
    [600_000, '10:00'],
    [7_500_000, '125:00'],
    [950, '0:00.9'],
    [0, '0:00.0'],
    [-300, '0:00.0'],
  ])('%i ms reads %s', (ms, text) => {
    expect(clockText(ms)).toBe(text);
  });
});

describe('clockLook', () => {
  it.each([
    [9_400, true, 'low'],
    [19_999, true, 'low'],
    [20_000, true, 'running'],
    [9_400, false, 'stopped'],
    [300_000, false, 'stopped'],
  ] as const)('%i ms, running %s: %s', (ms, running, look) => {
    expect(clockLook(ms, running)).toBe(look);
  });
});

describe('shownMs', () => {
  it.each([
    ['a running clock counts down from its last setting', 60_000, true, 2_500, 57_500],
    ['and stops at zero', 1_000, true, 2_500, 0],
    ['a stopped clock keeps its time', 60_000, false, 2_500, 60_000],
  ])('%s', (_, remaining, running, since, shown) => {
    expect(shownMs(remaining, 1_000_000, running, 1_000_000 + since)).toBe(shown);
  });
});
