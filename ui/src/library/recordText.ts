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
