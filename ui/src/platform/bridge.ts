// The desktop host injects this object before any script runs; its absence means web mode.
export interface HostBridge {
  invoke(name: string, args?: Record<string, unknown>): Promise<unknown>;
  /** Ordered host→page channel messages (index order, final marker). */
  listen?(channel: string, onMessage: (message: unknown) => void): () => void;
  /** Stored documents as one parsed response, answered like `store_read_many`. */
  readStore?(keys: readonly string[]): Promise<unknown>;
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
 * Reads stored documents in one response, answered like the `store_read_many` command; a host
 * without that path is asked through the command.
 */
export function readStore<T>(keys: readonly string[]): Promise<T> {
  if (host?.readStore) return host.readStore(keys) as Promise<T>;
  return invoke<T>('store_read_many', { keys: [...keys] });
}

/** Listens to an ordered host→page channel; items come as {index, message} then {index, final}. */
export function listen(channel: string, onItem: (item: unknown) => void): () => void {
  if (!host?.listen) throw new Error('Canal indisponible hors de l’application');
  return host.listen(channel, onItem);
}
