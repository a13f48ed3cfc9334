// A failure as the user reads it: the program's own French messages pass as they are; the
// browser's network errors ("Failed to fetch", "Load failed"...) become a French sentence.

const NETWORK = /fetch|network|load failed|connect/i;

/** Whether a failure is the HTTP facility's own "could not reach the address". */
export function isNetworkFailure(e: unknown): boolean {
  return e instanceof TypeError && NETWORK.test(e.message);
}

/** The text of a failure, `unreachable` for a network failure, '' when it carries none. */
export function failureText(e: unknown, unreachable: string): string {
  if (isNetworkFailure(e)) return unreachable;
  if (e instanceof Error) return e.message;
  return typeof e === 'string' ? e : '';
}
