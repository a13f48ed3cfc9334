// The desktop host injects this object before any script runs; its absence means web mode.
export interface HostBridge {
  invoke(name: string, args?: Record<string, unknown>): Promise<unknown>;
  /** Ordered host→page channel messages (index order, final marker). */
  listen?(channel: string, onMessage: (message: unknown) => void): () => void;
  /**
   * Starts fetching the saved games from the app's own scheme; resolves once the answer has
   * begun with `{parse}`, which resolves with the list once it has all arrived.
   */
  readLibrary?(): Promise<unknown>;
}

declare global {
  interface Window {
    __PAWNFORGE_HOST__?: HostBridge;
  }
}

const host: HostBridge | undefined =
  typeof window !== 'undefined' ? window.__PAWNFORGE_HOST__ : undefined;

/** Decided once, at page start. */
export const isDesktop: boolean = host !== undefined;

/** Calls a host command; rejects with the command's error text. */
export function invoke<T>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  if (!host) return Promise.reject(new Error('Commande indisponible hors de l’application'));
  return host.invoke(name, args) as Promise<T>;
}

/**
 * Starts reading the saved-games document now; the function it resolves with parses it (and
 * waits for the rest of it). The host serves it by its own scheme, as a stream; a page served
 * from elsewhere (a development server) reads it through `store_read`.
 */
export async function startLibraryRead(key: string): Promise<() => Promise<unknown>> {
  if (host?.readLibrary) {
    const answer = await host.readLibrary();
    if (answer !== null && typeof answer === 'object' && 'parse' in answer) {
      const { parse } = answer as { parse: () => Promise<unknown> };
      return () => parse();
    }
    return () => Promise.resolve(answer);
  }
  const text = await invoke<string | null>('store_read', { key });
  return () => Promise.resolve(text ? (JSON.parse(text) as unknown) : null);
}

/** Listens to an ordered host→page channel; items come as {index, message} then {index, final}. */
export function listen(channel: string, onItem: (item: unknown) => void): () => void {
  if (!host?.listen) throw new Error('Canal indisponible hors de l’application');
  return host.listen(channel, onItem);
}
