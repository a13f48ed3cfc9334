import { describe, expect, it } from 'vitest';
import { recordText, recordTextBytes } from './recordText';

const records: unknown[] = [
  { id: 'a', pgn: '1. e4 *' },
  { id: 'bot_1', blackName: 'Bot Équilibré (1400)', whiteName: 'Zoé ♞' },
  { id: 'emoji', bio: 'roi 👑 et dame', lone: '\ud800x' },
  { id: 'ctl', pgn: '[Event "x"]\n\t{"quoted"} \\ \u0000 \u007f \u0080 \uffff' },
  { nested: [1.5, -0, null, true, { deep: 'ü' }], missing: undefined },
  'just a text',
  null,
];

describe('recordTextBytes', () => {
  it('gives the texts recordText gives, joined by commas, with their ends', () => {
    const { bytes, ends } = recordTextBytes(records);
    const text = new TextDecoder().decode(bytes);
    expect(text).toBe(records.map(recordText).join(','));
    expect([...bytes].every((b) => b < 0x80)).toBe(true);
    let start = 0;
    const pieces = ends.map((end) => {
      const piece = text.slice(start, end);
      start = end + 1;
      return piece;
    });
    expect(pieces).toEqual(records.map(recordText));
    expect(JSON.parse(`[${text}]`)).toEqual(JSON.parse(JSON.stringify(records)));
  });

  it('grows its buffer for text that escapes to six bytes a character', () => {
    const wide = { id: 'é'.repeat(5000) };
    const { bytes, ends } = recordTextBytes([{ id: 'x' }, wide]);
    expect(ends).toEqual([10, 10 + 1 + recordText(wide).length]);
    expect(new TextDecoder().decode(bytes)).toBe(`{"id":"x"},${recordText(wide)}`);
  });

  it('gives nothing for no records', () => {
    expect(recordTextBytes([])).toEqual({ bytes: new Uint8Array(0), ends: [] });
  });
});
