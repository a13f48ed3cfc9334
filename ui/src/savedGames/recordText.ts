// One saved game's JSON text as the library stores it. Pure, so a worker can make it too.
//
// The text is kept in ASCII: characters past U+007F are written as \u escapes (the text parses
// to the same record), and an escaped record is re-made through the text codec so the engine
// stores it one byte per character. Two-byte text costs the page a slow copy of the whole
// 16 MB library on every write.
const NON_ASCII = /[\u0080-\uffff]/g;
const escapeChar = (c: string) => `\\u${c.charCodeAt(0).toString(16).padStart(4, '0')}`;
const encoder = new TextEncoder();
const decoder = new TextDecoder();

/** One record's JSON text, ASCII only; arrays write `undefined` (and functions) as null. */
export function recordText(record: unknown): string {
  const text = JSON.stringify(record) ?? 'null';
  NON_ASCII.lastIndex = 0;
  if (!NON_ASCII.test(text)) return text;
  return decoder.decode(encoder.encode(text.replace(NON_ASCII, escapeChar)));
}

const HEX = '0123456789abcdef';

/**
 * `recordText` of each record joined by commas, as ASCII bytes, and `ends[i]` the index just
 * past record i's text. For many records at once (a worker restoring a backup): one pass over
 * the characters instead of a replace and a re-encoding per record.
 */
export function recordTextBytes(records: readonly unknown[]): {
  bytes: Uint8Array;
  ends: number[];
} {
  const texts = records.map((record) => JSON.stringify(record) ?? 'null');
  let out = new Uint8Array(texts.reduce((n, t) => n + t.length + 1, 16));
  let pos = 0;
  const ends: number[] = [];
  for (const text of texts) {
    // Each character takes at most six bytes (\uXXXX), and one more for the comma.
    if (out.length - pos < text.length * 6 + 1) {
      const bigger = new Uint8Array((pos + text.length * 6 + 1) * 2);
      bigger.set(out.subarray(0, pos));
      out = bigger;
    }
    if (ends.length > 0) out[pos++] = 44; // ','
    for (let i = 0; i < text.length; i++) {
      const c = text.charCodeAt(i);
      if (c < 0x80) {
        out[pos++] = c;
        continue;
      }
      out[pos++] = 92; // '\\'
      out[pos++] = 117; // 'u'
      out[pos++] = HEX.charCodeAt(c >> 12);
      out[pos++] = HEX.charCodeAt((c >> 8) & 15);
      out[pos++] = HEX.charCodeAt((c >> 4) & 15);
      out[pos++] = HEX.charCodeAt(c & 15);
    }
    ends.push(pos);
  }
  return { bytes: out.subarray(0, pos), ends };
}
