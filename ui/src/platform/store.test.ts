import { afterEach, describe, expect, it, vi } from 'vitest';

type Store = typeof import('./store');

interface FakeHost {
  disk: Map<string, string>;
  /** Every command in the order it started. */
  log: { name: string; key: string; contents?: string; args: Record<string, unknown> }[];
  maxInFlight: number;
  invoke(name: string, args?: Record<string, unknown>): Promise<unknown>;
}

/** A host whose commands finish on a later tick, so overlapping calls would show up. */
function fakeHost(
  files: Record<string, string> = {},
  failing: { read?: string[]; write?: string[]; grouped?: boolean } = {},
): FakeHost {
  let inFlight = 0;
  const host: FakeHost = {
    disk: new Map(Object.entries(files)),
    log: [],
    maxInFlight: 0,
    async invoke(name, args = {}) {
      const key = String(args.key);
      host.log.push({ name, key, contents: args.contents as string | undefined, args });
      inFlight += 1;
      host.maxInFlight = Math.max(host.maxInFlight, inFlight);
      await new Promise((r) => setTimeout(r, 1));
      inFlight -= 1;
      if (name === 'store_read') {
        if (failing.read?.includes(key)) throw new Error('stream did not contain valid UTF-8');
        return host.disk.get(key) ?? null;
      }
      // The host's answer: each document's text, or why it could not be read.
      if (name === 'store_read_many') {
        if (failing.grouped) throw new Error('Commande inconnue : store_read_many');
        return (args.keys as string[]).map((k) => {
          if (failing.read?.includes(k))
            return { error: 'Lecture impossible de ' + k + '.json : Permission non accordée' };
          const text = host.disk.get(k);
          return text === undefined ? null : { text };
        });
      }
      if (name === 'store_upsert_records' || name === 'store_delete_records') return null;
      if (name === 'store_write') {
        if (failing.write?.includes(key)) throw new Error('Permission denied (os error 13)');
        host.disk.set(key, args.contents as string);
        return null;
      }
      throw new Error(`unknown command ${name}`);
    },
  };
  return host;
}

async function loadStore(host?: FakeHost, readLibrary?: () => Promise<unknown>): Promise<Store> {
  vi.resetModules();
  if (host)
    window.__PAWNFORGE_HOST__ = {
      invoke: (n, a) => host.invoke(n, a),
      readLibrary: readLibrary ?? libraryReader(host).read,
    };
  else delete window.__PAWNFORGE_HOST__;
  return import('./store');
}

/** The host's library stream: what the disk holds under the key, parsed, on a later tick. */
function libraryReader(host: FakeHost) {
  let reads = 0;
  let started: () => void = () => {};
  const firstRead = new Promise<void>((resolve) => (started = resolve));
  return {
    reads: () => reads,
    firstRead,
    read: async () => {
      reads += 1;
      started();
      // The host reads what it holds now; the answer arrives later.
      const text = host.disk.get('pawnforge_saved_games_v1');
      await new Promise((r) => setTimeout(r, 5));
      return text === undefined ? null : (JSON.parse(text) as unknown);
    },
  };
}

afterEach(() => {
  delete window.__PAWNFORGE_HOST__;
  localStorage.clear();
  sessionStorage.clear();
  vi.restoreAllMocks();
});

describe('desktop mode', () => {
  it('preloads the start documents in one call and reads them from memory', async () => {
    const host = fakeHost({
      pawnforge_saved_games_v1: '[{"id":"bot_1"}]',
      pawnforge_settings_v1: '',
      pawnforge_last_scan_v1: '{not json',
      pawnforge_client_v1: '"abc"',
    });
    const store = await loadStore(host);
    await store.preloadStore();

    // The library is not among them: the first screen never waits for it.
    expect(store.PRELOAD_KEYS).not.toContain(store.LATE_KEY);
    expect(host.log.map((c) => [c.name, c.args.keys])).toEqual([
      ['store_read_many', [...store.PRELOAD_KEYS]],
    ]);
    // Empty text and text that is not JSON read as null.
    expect(store.readValue('pawnforge_settings_v1')).toBeNull();
    expect(store.readValue('pawnforge_last_scan_v1')).toBeNull();
    expect(store.readText('pawnforge_last_scan_v1')).toBe('{not json');
    expect(store.readValue('pawnforge_client_v1')).toBe('abc');
    // The host is never asked again after the preload.
    host.disk.set('pawnforge_client_v1', '"def"');
    expect(store.readValue('pawnforge_client_v1')).toBe('abc');
    expect(host.log).toHaveLength(1);
  });

  it('reads the library after the first screen, with the changes made meanwhile', async () => {
    const host = fakeHost({ pawnforge_saved_games_v1: '[{"id":"old","timestamp":1}]' });
    const library = libraryReader(host);
    const store = await loadStore(host, library.read);
    await store.preloadStore();
    expect(store.lateStatus.value).toEqual({ state: 'loading' });
    expect(store.readValue(store.LATE_KEY)).toBeNull();

    const loaded = store.loadLateDocuments();
    await library.firstRead;
    // A game saved while the library was on its way: the host merges it; it is read again.
    const fresh = [{ id: 'new', timestamp: 2 }];
    store.upsertRecords(store.LATE_KEY, fresh, '[{"id":"new","timestamp":2}]', 20000);
    host.disk.set(store.LATE_KEY, '[{"id":"new","timestamp":2},{"id":"old","timestamp":1}]');
    expect(store.loadLateDocuments()).toBe(loaded);
    await loaded;
    expect(store.lateStatus.value).toEqual({ state: 'ready' });
    expect(library.reads()).toBe(2);
    expect(store.readValue(store.LATE_KEY)).toEqual([
      { id: 'new', timestamp: 2 },
      { id: 'old', timestamp: 1 },
    ]);
    expect(JSON.parse(store.readText(store.LATE_KEY) ?? '')).toHaveLength(2);
    await store.whenLateDocumentsRead();
  });

  it('tells why the library could not be read and never writes over it', async () => {
    const host = fakeHost();
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const notice = "Ta bibliothèque de parties n'a pas pu être reprise (octet 12).";
    const store = await loadStore(host, () => Promise.reject(new Error(notice)));
    await store.preloadStore();
    await store.loadLateDocuments();
    expect(store.lateStatus.value).toEqual({ state: 'failed', message: notice });
    host.log.length = 0;
    store.upsertRecords(store.LATE_KEY, [{ id: 'a' }], '[{"id":"a"}]', 20000);
    store.deleteRecords(store.LATE_KEY, [], 'a');
    store.writeValue(store.LATE_KEY, []);
    await store.whenWritesSettled();
    expect(host.log).toEqual([]);
    // A runtime's own text never reaches the player.
    const broken = await loadStore(host, () => Promise.reject(new TypeError('Load failed')));
    await broken.loadLateDocuments();
    expect(broken.lateStatus.value).toEqual({
      state: 'failed',
      message: 'Lecture impossible de pawnforge_saved_games_v1 : le document est illisible',
    });
  });

  it('falls back to one read per key, in order, when the grouped read fails', async () => {
    const host = fakeHost(
      { pawnforge_settings_v1: '{"name":"Ana"}', pawnforge_client_v1: '"abc"' },
      { grouped: true },
    );
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const store = await loadStore(host);
    await store.preloadStore();
    expect(host.log.map((c) => `${c.name} ${c.key}`)).toEqual([
      'store_read_many undefined',
      ...store.PRELOAD_KEYS.map((key) => `store_read ${key}`),
    ]);
    expect(host.maxInFlight).toBe(1);
    expect(store.readValue('pawnforge_settings_v1')).toEqual({ name: 'Ana' });
    expect(store.readValue('pawnforge_client_v1')).toBe('abc');
  });

  it('parses a text once and hands back the same value until the key changes', async () => {
    const host = fakeHost({ pawnforge_last_scan_v1: '[{"id":"a"}]' });
    const store = await loadStore(host);
    await store.preloadStore();
    const parse = vi.spyOn(JSON, 'parse');
    const first = store.readValue('pawnforge_last_scan_v1');
    expect(store.readValue('pawnforge_last_scan_v1')).toBe(first);
    expect(parse).toHaveBeenCalledTimes(1);

    const next = [{ id: 'b' }];
    store.writeValue('pawnforge_last_scan_v1', next);
    expect(store.readValue('pawnforge_last_scan_v1')).toBe(next);
    expect(parse).toHaveBeenCalledTimes(1);
  });

  it('writes in call order, one at a time, the last call winning', async () => {
    const host = fakeHost();
    const store = await loadStore(host);
    await store.preloadStore();
    host.log.length = 0;

    expect(store.writeValue('a', 1)).toBe(true);
    expect(store.writeValue('b', 1)).toBe(true);
    expect(store.writeValue('a', 2)).toBe(true);
    expect(store.writeValue('c', 1)).toBe(true);
    expect(store.writeValue('b', 2)).toBe(true);
    // Reads never wait for the chain.
    expect(store.readValue('b')).toBe(2);
    await store.whenWritesSettled();

    expect(host.maxInFlight).toBe(1);
    expect(host.log.map((c) => `${c.key}=${c.contents}`)).toEqual([
      'a=1',
      'b=1',
      'a=2',
      'c=1',
      'b=2',
    ]);
    expect(Object.fromEntries(host.disk)).toEqual({ a: '2', b: '2', c: '1' });
  });

  it('collapses consecutive pending writes of one key into the newest text', async () => {
    const host = fakeHost();
    const store = await loadStore(host);
    for (let move = 1; move <= 20; move++) store.writeValue('pawnforge_saved_games_v1', [move]);
    store.writeValue('pawnforge_settings_v1', { volume: 0.5 });
    await store.whenWritesSettled();

    // The first write was already under way; the 19 that queued behind it became one.
    expect(host.log.map((c) => `${c.key}=${c.contents}`)).toEqual([
      'pawnforge_saved_games_v1=[1]',
      'pawnforge_saved_games_v1=[20]',
      'pawnforge_settings_v1={"volume":0.5}',
    ]);
  });

  it('never writes a document whose read failed, and keeps its new value in memory', async () => {
    const host = fakeHost(
      { pawnforge_last_scan_v1: '[1]', pawnforge_settings_v1: '{"name":"Ana"}' },
      { read: ['pawnforge_last_scan_v1'] },
    );
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const store = await loadStore(host);
    await store.preloadStore();

    expect(error).toHaveBeenCalledWith(
      'Lecture impossible : pawnforge_last_scan_v1',
      expect.any(Error),
    );
    // The player is told, in French; one key's failure does not stop the others.
    expect(store.readErrors.value).toEqual([
      'Lecture impossible de pawnforge_last_scan_v1.json : Permission non accordée',
    ]);
    expect(store.readValue('pawnforge_settings_v1')).toEqual({ name: 'Ana' });
    expect(store.readValue('pawnforge_last_scan_v1')).toBeNull();

    expect(store.writeValue('pawnforge_last_scan_v1', [2])).toBe(true);
    expect(store.writeValue('pawnforge_settings_v1', { name: 'Bo' })).toBe(true);
    await store.whenWritesSettled();
    expect(store.readValue('pawnforge_last_scan_v1')).toEqual([2]);
    expect(host.disk.get('pawnforge_last_scan_v1')).toBe('[1]');
    expect(host.disk.get('pawnforge_settings_v1')).toBe('{"name":"Bo"}');
  });

  it('sends record changes in call order with whole writes, never merging them', async () => {
    const host = fakeHost({ pawnforge_saved_games_v1: '[]' });
    const store = await loadStore(host);
    await store.preloadStore();
    host.log.length = 0;
    const key = 'pawnforge_saved_games_v1';
    const one = [{ id: 'a' }];
    store.upsertRecords(key, one, '[{"id":"a"}]', 20000);
    store.writeValue('pawnforge_settings_v1', { muted: true });
    store.upsertRecords(key, one, '[{"id":"a"}]', 20000);
    store.upsertRecords(key, one, '[{"id":"a"}]', 20000);
    store.deleteRecords(key, [], 'a');
    // The page's list is the new value at once; its text is made only when asked for.
    expect(store.readValue(key)).toEqual([]);
    await store.whenWritesSettled();
    expect(host.maxInFlight).toBe(1);
    expect(host.log.map((c) => [c.name, c.args])).toEqual([
      ['store_upsert_records', { key, records: '[{"id":"a"}]', cap: 20000 }],
      ['store_write', { key: 'pawnforge_settings_v1', contents: '{"muted":true}' }],
      ['store_upsert_records', { key, records: '[{"id":"a"}]', cap: 20000 }],
      ['store_upsert_records', { key, records: '[{"id":"a"}]', cap: 20000 }],
      ['store_delete_records', { key, id: 'a' }],
    ]);
    expect(store.readText(key)).toBe('[]');
  });

  it('logs a failed write and goes on with the next one', async () => {
    const host = fakeHost({}, { write: ['a'] });
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const store = await loadStore(host);
    store.writeValue('a', 1);
    store.writeValue('b', 1);
    await store.whenWritesSettled();
    expect(error).toHaveBeenCalledWith('Écriture impossible : a', expect.any(Error));
    expect(host.disk.get('b')).toBe('1');
  });

  it('refuses values that cannot be serialised, leaving the old one', async () => {
    const host = fakeHost();
    const store = await loadStore(host);
    store.writeValue('a', { v: 1 });
    const cyclic: Record<string, unknown> = {};
    cyclic.self = cyclic;
    expect(store.writeValue('a', cyclic)).toBe(false);
    expect(store.writeValue('a', undefined)).toBe(false);
    expect(store.readValue('a')).toEqual({ v: 1 });
    await store.whenWritesSettled();
    expect(host.disk.get('a')).toBe('{"v":1}');
  });
});

describe('web mode', () => {
  it('reads and writes local storage, empty or broken text reading as null', async () => {
    const store = await loadStore();
    await store.preloadStore();
    expect(store.writeValue('pawnforge_settings_v1', { name: 'Ana' })).toBe(true);
    expect(localStorage.getItem('pawnforge_settings_v1')).toBe('{"name":"Ana"}');
    expect(store.readValue('pawnforge_settings_v1')).toEqual({ name: 'Ana' });

    localStorage.setItem('pawnforge_settings_v1', '');
    expect(store.readValue('pawnforge_settings_v1')).toBeNull();
    localStorage.setItem('pawnforge_settings_v1', '{"name":');
    expect(store.readValue('pawnforge_settings_v1')).toBeNull();
    // Another tab's write shows up at the next read.
    localStorage.setItem('pawnforge_settings_v1', '{"name":"Bo"}');
    expect(store.readValue('pawnforge_settings_v1')).toEqual({ name: 'Bo' });
  });

  it('returns false on a quota refusal and changes nothing', async () => {
    const store = await loadStore();
    store.writeValue('pawnforge_saved_games_v1', [1]);
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('quota', 'QuotaExceededError');
    });
    expect(store.writeValue('pawnforge_saved_games_v1', [1, 2])).toBe(false);
    expect(store.readValue('pawnforge_saved_games_v1')).toEqual([1]);
  });
});

describe('session id', () => {
  it('is made once per window from the cryptographic source', async () => {
    const random = vi.spyOn(crypto, 'getRandomValues');
    let store = await loadStore();
    const id = store.getSessionId();
    expect(id).toMatch(/^sess_[0-9a-z]{8}_[0-9a-z]+$/);
    expect(random).toHaveBeenCalled();
    expect(parseInt(id.split('_')[2], 36)).toBeLessThanOrEqual(Date.now());
    // A reload of the same window keeps it.
    store = await loadStore();
    expect(store.getSessionId()).toBe(id);
    // A new window (empty session storage) gets another.
    sessionStorage.clear();
    expect(store.getSessionId()).not.toBe(id);
  });
});
