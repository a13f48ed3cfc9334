import { isDesktop } from '../platform/bridge';

/**
 * Desktop: the local action, and the server action only when it fails (logged, never shown).
 * Web: the server action alone. The server action's failure is the caller's.
 */
export async function localOrServer<T>(
  local: () => Promise<T>,
  server: () => Promise<T>,
  desktop: boolean = isDesktop,
): Promise<T> {
  if (!desktop) return server();
  try {
    return await local();
  } catch (error) {
    console.warn('Stockfish local indisponible', error);
    return server();
  }
}
