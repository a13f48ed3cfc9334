// French typography for the coach's texts: a no-break space before the high punctuation.

const NBSP = '\u00a0';
const NNBSP = '\u202f';

/** "Quel plan ?" → "Quel plan\u202f?", "Note : x" → "Note\u00a0: x", « x » held; idempotent. */
export function frenchSpaces(text: string): string {
  return text
    .replace(/ ([:;?!])/g, (_, p: string) => (p === ':' ? NBSP : NNBSP) + p)
    .replace(/« /g, `«${NBSP}`)
    .replace(/ »/g, `${NBSP}»`);
}

/** The first letter in lower case when it is an ASCII capital ("Le fou" → "le fou"). */
export function lowerFirst(text: string): string {
  return /^[A-Z]/.test(text) ? text[0]!.toLowerCase() + text.slice(1) : text;
}
