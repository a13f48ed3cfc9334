import { afterEach, describe, expect, it, vi } from 'vitest';
import { updateHost, type UpdateHost, type UpdateHostScript } from './testing/updateHost';
import type { StallTimer } from './updater';

type Updater = typeof import('./updater');

async function loadUpdater(script?: UpdateHostScript): Promise<{ up: Updater; host?: UpdateHost }> {
  vi.resetModules();
  const host = script && updateHost(script);
  if (host) window.__PAWNFORGE_HOST__ = host;
  else delete window.__PAWNFORGE_HOST__;
  return { up: await import('./updater'), host };
}

const OFFER = { handle: 3, version: '0.6.0', body: 'Notes', currentVersion: '0.5.1' };

/** A stall timer driven by hand: `fire()` runs the deadline armed last, as if its time had come. */
function manualTimer(): StallTimer & { armed: number; sets: number[]; fire(): void } {
  const pending = new Map<number, () => void>();
  let next = 0;
  const timer = {
    sets: [] as number[],
    get armed() {
      return pending.size;
    },
    set(onTimeout: () => void, ms: number) {
      timer.sets.push(ms);
      pending.set(++next, onTimeout);
      return next;
    },
    clear(handle: unknown) {
      pending.delete(handle as number);
    },
    fire() {
      const last = [...pending.values()].at(-1);
      pending.clear();
      last?.();
    },
  };
  return timer;
}

afterEach(() => {
  delete window.__PAWNFORGE_HOST__;
  vi.restoreAllMocks();
});

describe('downloadPercent', () => {
  it('rounds, stops at 100 and is unknown without a size', async () => {
    const { up } = await loadUpdater();
    const cases: [number, number, number | null][] = [
      [0, 1000, 0],
      [5, 1000, 1],
      [4, 1000, 0],
      [999, 1000, 100],
      [1000, 1000, 100],
      [1500, 1000, 100],
      [500, 0, null],
    ];
    for (const [received, total, percent] of cases) {
      expect(up.downloadPercent(received, total)).toBe(percent);
    }
  });
});

describe('checkForUpdate', () => {
  it('is null in web mode without asking anything', async () => {
    const { up } = await loadUpdater();
    await expect(up.checkForUpdate()).resolves.toBeNull();
  });

  it('asks the host with a 30 s limit and passes its answer on', async () => {
    for (const answer of [OFFER, null]) {
      const { up, host } = await loadUpdater({ check: answer });
      await expect(up.checkForUpdate()).resolves.toEqual(answer);
      expect(host?.calls).toEqual([{ name: 'update_check', args: { timeoutMs: 30000 } }]);
    }
  });

  it('never fails: a failed check is one console line and no offer', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { up } = await loadUpdater({ check: { fail: 'Serveur de mises à jour injoignable' } });
    await expect(up.checkForUpdate()).resolves.toBeNull();
    expect(log).toHaveBeenCalledTimes(1);
    expect(log.mock.calls[0][0]).toBe('Vérification des mises à jour impossible');
    expect(String(log.mock.calls[0][1])).toContain('Serveur de mises à jour injoignable');
  });
});

describe('installUpdate', () => {
  it('downloads, waits for the last progress, stops the engine, installs and restarts', async () => {
    const percents: (number | null)[] = [];
    const { up, host } = await loadUpdater({
      progress: [
        { event: 'Started', data: { contentLength: 1000 } },
        { event: 'Progress', data: { chunkLength: 300 } },
        { event: 'Progress', data: { chunkLength: 700 } },
        { event: 'Progress', data: { chunkLength: 50 } }, // more than announced
        { event: 'Finished' },
      ],
      engine: async (name) => {
        // By the time the engine is stopped, every percentage has been seen.
        if (name === 'engine_stop') percents.push(-1);
        return null;
      },
    });
    void up.installUpdate(OFFER, (p) => percents.push(p));
    await vi.waitFor(() => expect(host?.calls.map((c) => c.name)).toContain('process_restart'));

    expect(percents).toEqual([0, 30, 100, 100, 100, -1]);
    const calls = host!.calls;
    expect(calls.map((c) => c.name)).toEqual([
      'update_download',
      'engine_stop',
      'update_install',
      'process_restart',
    ]);
    expect(calls[0].args).toEqual({ offer: 3, channel: expect.any(String) });
    expect(calls[2].args).toEqual({ offer: 3, download: 7 });
    expect(host?.listening()).toEqual([]);
  });

  it('gives up on a download silent for 30 s, keeps the engine and stops listening', async () => {
    const cases: [string, UpdateHostScript][] = [
      ['the host never answers', { holdDownload: true }],
      [
        'the channel’s final item never comes',
        { progress: [{ event: 'Started', data: { contentLength: 10 } }], noFinal: true },
      ],
    ];
    for (const [what, script] of cases) {
      const timer = manualTimer();
      const { up, host } = await loadUpdater(script);
      const done = up.installUpdate(OFFER, () => {}, timer);
      const outcome = done.then(
        () => 'resolved',
        (e: Error) => e.message,
      );
      await vi.waitFor(() => expect(host?.calls.map((c) => c.name)).toEqual(['update_download']));
      if (script.noFinal) await vi.waitFor(() => expect(timer.sets.length).toBe(2));
      expect(timer.armed, what).toBe(1);
      expect(
        timer.sets.every((ms) => ms === 30_000),
        what,
      ).toBe(true);
      timer.fire();
      expect(await outcome, what).toBe(up.STALLED_TEXT);
      expect(
        host?.calls.map((c) => c.name),
        what,
      ).toEqual(['update_download']);
      expect(host?.listening(), what).toEqual([]);
    }
  });

  it('counts the 30 s from the last sign of progress and clears its deadline at the end', async () => {
    const timer = manualTimer();
    const { up, host } = await loadUpdater({
      progress: [
        { event: 'Started', data: { contentLength: 100 } },
        { event: 'Progress', data: { chunkLength: 50 } },
        { event: 'Progress', data: { chunkLength: 50 } },
        { event: 'Finished' },
      ],
    });
    void up.installUpdate(OFFER, () => {}, timer);
    await vi.waitFor(() => expect(host?.calls.map((c) => c.name)).toContain('process_restart'));
    // Armed at the start, then again on each of the four messages and the final item.
    expect(timer.sets).toEqual(Array(6).fill(30_000));
    expect(timer.armed).toBe(0);
    expect(host?.listening()).toEqual([]);
  });

  it('has no percentage when the size is unknown', async () => {
    const percents: (number | null)[] = [];
    const { up, host } = await loadUpdater({
      progress: [
        { event: 'Started', data: {} },
        { event: 'Progress', data: { chunkLength: 300 } },
        { event: 'Finished' },
      ],
    });
    void up.installUpdate(OFFER, (p) => percents.push(p));
    await vi.waitFor(() => expect(host?.calls.map((c) => c.name)).toContain('process_restart'));
    expect(percents).toEqual([null, null, null]);
  });

  it('stops at the first failure with the host’s message', async () => {
    const cases: [UpdateHostScript, string, string[]][] = [
      [
        { downloadFails: 'Signature refusée : faite avec une autre clé que celle du projet' },
        'Signature refusée : faite avec une autre clé que celle du projet',
        ['update_download'],
      ],
      [
        { installFails: 'Installation impossible : Permission denied' },
        'Installation impossible : Permission denied',
        ['update_download', 'engine_stop', 'update_install'],
      ],
      [
        { restartFails: 'Redémarrage impossible de /opt/pawnforge/pawnforge : No such file' },
        'Redémarrage impossible de /opt/pawnforge/pawnforge : No such file',
        ['update_download', 'engine_stop', 'update_install', 'process_restart'],
      ],
    ];
    for (const [script, message, names] of cases) {
      const { up, host } = await loadUpdater(script);
      await expect(up.installUpdate(OFFER, () => {})).rejects.toThrow(message);
      expect(host?.calls.map((c) => c.name)).toEqual(names);
      expect(host?.listening()).toEqual([]);
    }
  });
});
