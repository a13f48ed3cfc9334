import { describe, expect, it } from 'vitest';
import { frenchNumber, percentText } from './percentText';

describe('percentText', () => {
  it.each<[number, number | undefined, string]>([
    [99.8, undefined, '99,8\u00a0%'],
    [99.84, undefined, '99,8\u00a0%'],
    [99.85, undefined, '99,9\u00a0%'],
    [100, undefined, '100\u00a0%'],
    [0, undefined, '0\u00a0%'],
    [63.6, 0, '64\u00a0%'],
    [12.345, 2, '12,35\u00a0%'],
    [NaN, undefined, '–'],
    [Infinity, undefined, '–'],
  ])('writes %d (%s decimals) as %j', (n, digits, text) => {
    expect(percentText(n, digits)).toBe(text);
  });

  it('writes numbers with a decimal comma and French grouping', () => {
    expect(frenchNumber(91.4)).toBe('91,4');
    expect(frenchNumber(1234.5)).toBe('1\u202f234,5');
    expect(frenchNumber(-1.25, 2)).toBe('-1,25');
  });
});
