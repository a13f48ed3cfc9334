/**
 * Desktop: the local action, and the server action only when it fails (logged, never shown).
 * Web: the server action alone. The server action's failure is the caller's. Once `signal` is
 * aborted the caller no longer wants an answer: a local failure then (a search the host
 * replaced by a newer one) is passed on as is, without asking the server.
 */
export async function localOrServer<T>(
  local: () => Promise<T>,
  server: () => Promise<T>,
  desktop: boolean,
  signal?: AbortSignal,
): Promise<T> {
  if (!desktop) return server();
  try {
    return await local();
  } catch (error) {
    if (signal?.aborted) throw error;
    console.warn('Stockfish local indisponible', error);
    return server();
  }
}
