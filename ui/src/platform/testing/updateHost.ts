// Test support: a stand-in for the desktop host's bridge as the updater uses it. It speaks the
// bridge's page-side interface: invoke(name, args) → promise (failures as Error texts), and
// listen(channel, onItem) with {index, message} items then {index, final: true}, delivered on
// later ticks like the real bridge's polls. Engine commands go to `engine` when given.
import type { HostBridge } from '../bridge';

export interface UpdateHostScript {
  /** update_check's answer: an offer, null, or an error text to fail with. */
  check?: Record<string, unknown> | null | { fail: string };
  /** Messages sent on the download channel, in order. */
  progress?: Record<string, unknown>[];
  /** update_download fails with this text after sending the progress. */
  downloadFails?: string;
  installFails?: string;
  restartFails?: string;
  /** Holds update_download open until release() is called. */
  holdDownload?: boolean;
  /** The channel's final item never comes, as when the host loses it. */
  noFinal?: boolean;
  engine?: (name: string, args: Record<string, unknown>) => Promise<unknown>;
}

export interface UpdateHost extends HostBridge {
  /** Every command, with its arguments, in the order it was called. */
  calls: { name: string; args: Record<string, unknown> }[];
  /** Lets a held download go on. */
  release(): void;
  /** Channels the page still listens to. */
  listening(): string[];
  script: UpdateHostScript;
}

const tick = () => new Promise((resolve) => setTimeout(resolve, 0));

export function updateHost(script: UpdateHostScript): UpdateHost {
  const listeners = new Map<string, (item: unknown) => void>();
  // A download asked for while held waits until release(), even one asked for just before.
  let releasedNow = false;
  let released: () => void = () => {};
  const deliver = async (channel: string, items: unknown[]) => {
    for (const item of items) {
      await tick();
      listeners.get(channel)?.(item);
    }
  };
  const host: UpdateHost = {
    calls: [],
    script,
    release: () => {
      releasedNow = true;
      released();
    },
    listening: () => [...listeners.keys()],
    async invoke(name, args = {}) {
      host.calls.push({ name, args });
      await tick();
      const s = host.script;
      switch (name) {
        case 'update_check':
          if (s.check && 'fail' in s.check) throw new Error(String(s.check.fail));
          return s.check ?? null;
        case 'update_download': {
          if (s.holdDownload && !releasedNow) {
            await new Promise<void>((resolve) => (released = resolve));
          }
          const messages = (s.progress ?? []).map((message, i) => ({ index: i + 1, message }));
          const items = s.noFinal
            ? messages
            : [...messages, { index: messages.length + 1, final: true }];
          if (s.downloadFails) {
            await deliver(String(args.channel), items);
            throw new Error(s.downloadFails);
          }
          // Answered before the channel's items reach the page, as a busy bridge may do.
          void deliver(String(args.channel), items);
          return 7;
        }
        case 'update_install':
          if (s.installFails) throw new Error(s.installFails);
          return null;
        case 'process_restart':
          if (s.restartFails) throw new Error(s.restartFails);
          return new Promise(() => {}); // the program is replaced: no answer ever comes
        case 'engine_analyze':
        case 'engine_stop':
          return s.engine ? s.engine(name, args) : null;
        default:
          throw new Error(`Commande inconnue : ${name}`);
      }
    },
    listen(channel, onItem) {
      listeners.set(channel, onItem);
      return () => listeners.delete(channel);
    },
  };
  return host;
}
