// The host's updater and process facilities, as the update banner uses them.
import { invoke, isDesktop, listen } from './bridge';

/** A newer release the host offers; `handle` names it in later calls. */
export interface UpdateOffer {
  handle: number;
  version: string;
  body?: string;
  date?: string;
  currentVersion: string;
}

/** Download progress, as the host sends it on the channel. */
type ProgressMessage =
  | { event: 'Started'; data?: { contentLength?: number } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

interface ChannelItem {
  index: number;
  message?: ProgressMessage;
  final?: true;
}

export const CHECK_TIME_LIMIT_MS = 30_000;

/** The offer of a newer release, or null: in web mode, when there is none, or on any failure. */
export async function checkForUpdate(): Promise<UpdateOffer | null> {
  if (!isDesktop) return null;
  try {
    return await invoke<UpdateOffer | null>('update_check', { timeoutMs: CHECK_TIME_LIMIT_MS });
  } catch (error) {
    console.error('Vérification des mises à jour impossible', error);
    return null;
  }
}

/** Percentage of a download: null while the size is unknown, never above 100. */
export function downloadPercent(received: number, total: number): number | null {
  if (total <= 0) return null;
  return Math.min(100, Math.round((received * 100) / total));
}

/** A download that sends nothing for this long is given up. */
export const STALL_LIMIT_MS = 30_000;

export const STALLED_TEXT =
  'Téléchargement interrompu : rien reçu depuis 30 secondes. Vérifie ta connexion puis réessaie.';

/** The timer that notices a stalled download; tests give one they drive by hand. */
export interface StallTimer {
  set(onTimeout: () => void, ms: number): unknown;
  clear(handle: unknown): void;
}

const realTimer: StallTimer = {
  set: (onTimeout, ms) => setTimeout(onTimeout, ms),
  clear: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

let downloads = 0;

/**
 * Downloads the offer (the host verifies its signature), ends the engine session, installs and
 * restarts. Resolves only if the program is still running; fails with the host's error, and a
 * failed download leaves the engine alone. A download that shows no sign of progress for
 * STALL_LIMIT_MS fails with STALLED_TEXT; the channel's listener is removed whatever happens.
 */
export async function installUpdate(
  offer: UpdateOffer,
  onPercent: (percent: number | null) => void,
  timer: StallTimer = realTimer,
): Promise<void> {
  let total = 0;
  let received = 0;
  let ended: () => void = () => {};
  const channelEnded = new Promise<void>((resolve) => (ended = resolve));
  let giveUp: (error: Error) => void = () => {};
  const stalled = new Promise<never>((_, reject) => (giveUp = reject));
  stalled.catch(() => {}); // only ever read through the races below
  let stallHandle: unknown;
  const watch = () => {
    if (stallHandle !== undefined) timer.clear(stallHandle);
    stallHandle = timer.set(() => giveUp(new Error(STALLED_TEXT)), STALL_LIMIT_MS);
  };
  const channel = `update-download-${++downloads}-${Date.now()}`;
  let unlisten: () => void = () => {};
  let download: number;
  try {
    watch();
    unlisten = listen(channel, (raw) => {
      watch();
      const item = raw as ChannelItem;
      if (item.final) return ended();
      const message = item.message;
      if (!message) return;
      if (message.event === 'Started') total = message.data?.contentLength ?? 0;
      else if (message.event === 'Progress') received += message.data.chunkLength;
      onPercent(downloadPercent(received, total));
    });
    download = await Promise.race([
      invoke<number>('update_download', { offer: offer.handle, channel }),
      stalled,
    ]);
    // The host ends the channel before it answers; the last messages may still be on their way.
    await Promise.race([channelEnded, stalled]);
  } finally {
    if (stallHandle !== undefined) timer.clear(stallHandle);
    unlisten();
  }
  await invoke('engine_stop');
  await invoke('update_install', { offer: offer.handle, download });
  await invoke('process_restart');
}
