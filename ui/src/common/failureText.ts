// A failure as the user reads it: the program's own French messages pass as they are; the
// browser's network errors ("Failed to fetch", "Load failed"...) become a French sentence, and
// the runtime's own errors (a TypeError on a reply of the wrong shape...) give way to the
// caller's French text, the original going to the console.

const NETWORK = /fetch|network|load failed|connect/i;

/** Whether a failure is the HTTP facility's own "could not reach the address". */
export function isNetworkFailure(e: unknown): boolean {
  return e instanceof TypeError && NETWORK.test(e.message);
}

/** Whether a failure was raised by the runtime itself, whose text is English. */
export function isRuntimeFailure(e: unknown): boolean {
  return (
    e instanceof TypeError ||
    e instanceof RangeError ||
    e instanceof ReferenceError ||
    e instanceof SyntaxError ||
    (typeof DOMException !== 'undefined' && e instanceof DOMException)
  );
}

/**
 * The text of a failure: `unreachable` for a network failure, '' when it carries none or only
 * the runtime's own text (the caller then says what happened in its words).
 */
export function failureText(e: unknown, unreachable: string): string {
  if (isNetworkFailure(e)) return unreachable;
  if (isRuntimeFailure(e)) {
    console.error('Erreur inattendue', e);
    return '';
  }
  if (e instanceof Error) return e.message;
  return typeof e === 'string' ? e : '';
}
