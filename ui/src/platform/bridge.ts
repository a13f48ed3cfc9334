// The desktop host injects this object before any script runs; its absence means web mode.
export interface HostBridge {
  invoke(name: string, args?: Record<string, unknown>): Promise<unknown>;
  /** Ordered host→page channel messages (index order, final marker). */
  listen?(channel: string, onMessage: (message: unknown) => void): () => void;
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

/** Listens to an ordered host→page channel; items come as {index, message} then {index, final}. */
export function listen(channel: string, onItem: (item: unknown) => void): () => void {
  if (!host?.listen) throw new Error('Canal indisponible hors de l’application');
  return host.listen(channel, onItem);
}
