// Persistence adapter: the host's store in desktop mode, the page's local storage in web mode.
//
// Values handed to `writeValue` and returned by `readValue` are shared with the cache (the
// library can hold 16 MB of JSON, so it is parsed once, not on every read). Treat them as
// immutable: build a new object instead of changing one you read or wrote.
import { signal } from '@preact/signals';
import startDocuments from '@data/start_documents.json';
import { invoke, isDesktop, startLibraryRead } from './bridge';

/** Read before the first render, in this order: small documents only. */
export const PRELOAD_KEYS: readonly string[] = startDocuments.beforeFirstPaint;

/**
 * Desktop: read after the first paint, so that the first screen never waits for it (the
 * saved games, up to 25 MB). Screens show it loading until `lateStatus` says ready.
 */
export const LATE_KEY: string = startDocuments.afterFirstPaint;

export type LateStatus =
  { state: 'loading' } | { state: 'ready' } | { state: 'failed'; message: string };

export const lateStatus = signal<LateStatus>(isDesktop ? { state: 'loading' } : { state: 'ready' });

/** French texts of the start documents that could not be read; the page shows them. */
export const readErrors = signal<readonly string[]>([]);

const SESSION_KEY = 'pawnforge_session_id';

interface Entry {
  /** Null once the value is known but its text has not been needed yet. */
  text: string | null;
  parsed: boolean;
  value: unknown;
}

// Desktop: the newest text of every key. Web: a memo of the last text parsed per key, used only
// while local storage still holds that exact text.
let cache = new Map<string, Entry>();
let failedReads = new Set<string>();

/** A whole new text for a key, or a change the host makes to the list stored there. */
type WriteStep =
  | { key: string; text: string }
  | { key: string; command: 'store_upsert_records' | 'store_delete_records'; args: object };
// Steps not yet started; the one being written has already left the queue.
let queue: WriteStep[] = [];
let draining: Promise<void> | null = null;
let generation = 0;
let sessionFallback: string | null = null;
// Changes of LATE_KEY sent so far: a read that saw a change go out meanwhile is read again.
let lateChanges = 0;
let lateRead: Promise<void> | null = null;

/** What the host gives for one key: its text, or why it could not be read. */
type StoredDocument = null | { text: string } | { error: string };

/** A host's own error text is French; a runtime's (a failed fetch, a parse) is not shown. */
function frenchReason(err: unknown): string {
  if (err instanceof Error && err.name === 'Error' && err.message) return err.message;
  return 'le document est illisible';
}

// The document is kept as it is on disk: nothing is written over it during this run. Returns
// the French text to show.
function readFailed(key: string, err: unknown): string {
  failedReads.add(key);
  console.error(`Lecture impossible : ${key}`, err);
  const reason = frenchReason(err);
  return reason.startsWith('Lecture impossible') || reason.startsWith('Ta bibliothèque')
    ? reason
    : `Lecture impossible de ${key} : ${reason}`;
}

function startReadFailed(key: string, err: unknown): void {
  readErrors.value = [...readErrors.value, readFailed(key, err)];
}

async function readOne(key: string): Promise<void> {
  try {
    const text = await invoke<string | null>('store_read', { key });
    if (typeof text === 'string' && text !== '') {
      cache.set(key, { text, parsed: false, value: null });
    }
  } catch (err) {
    startReadFailed(key, err);
  }
}

export async function preloadStore(): Promise<void> {
  if (!isDesktop) return;
  // One read for every key; each document comes as its text, parsed when first asked for.
  let documents: StoredDocument[] | null = null;
  try {
    documents = await invoke<StoredDocument[]>('store_read_many', { keys: [...PRELOAD_KEYS] });
  } catch (err) {
    console.error('Lecture groupée impossible, lecture clé par clé', err);
  }
  if (!Array.isArray(documents) || documents.length !== PRELOAD_KEYS.length) {
    for (const key of PRELOAD_KEYS) await readOne(key);
    return;
  }
  PRELOAD_KEYS.forEach((key, i) => {
    const doc = documents[i];
    if (doc === null || typeof doc !== 'object') return;
    if ('text' in doc && typeof doc.text === 'string' && doc.text !== '')
      cache.set(key, { text: doc.text, parsed: false, value: null });
    else if ('error' in doc) startReadFailed(key, new Error(String(doc.error)));
  });
}

async function readLate(): Promise<void> {
  // A few rounds at most: each is needed only when the page changed the library meanwhile.
  for (let round = 0; ; round += 1) {
    // Read only once the host holds every change sent so far.
    while (draining) await draining;
    const seen = lateChanges;
    let value: unknown;
    try {
      performance.mark('pawnforge-library-taken');
      value = await (await startLibraryRead(LATE_KEY))();
    } catch (err) {
      lateStatus.value = { state: 'failed', message: readFailed(LATE_KEY, err) };
      return;
    }
    if (lateChanges !== seen && round < 3) continue;
    if (value === null) cache.delete(LATE_KEY);
    else cache.set(LATE_KEY, { text: null, parsed: true, value });
    lateStatus.value = { state: 'ready' };
    // For the end-to-end test and the start-up benchmark: when the list was on screen.
    performance.mark('pawnforge-library-ready');
    return;
  }
}

/**
 * Desktop: reads LATE_KEY, once; call after the first paint. Changes made before it arrives go
 * to the host at once (it merges them into what it holds), and the list read back holds them.
 */
export function loadLateDocuments(): Promise<void> {
  if (!isDesktop) return Promise.resolve();
  lateRead ??= readLate();
  return lateRead;
}

/** Resolves once LATE_KEY has been read or failed to read (at once in web mode). */
export function whenLateDocumentsRead(): Promise<void> {
  if (lateStatus.peek().state !== 'loading') return Promise.resolve();
  return loadLateDocuments();
}

function parseEntry(entry: Entry): unknown {
  if (!entry.parsed) {
    try {
      entry.value = JSON.parse(entry.text ?? 'null');
    } catch {
      entry.value = null;
    }
    entry.parsed = true;
  }
  return entry.value;
}

function webText(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

/** The stored JSON value, or null when absent, empty or not JSON. Do not mutate the result. */
export function readValue<T = unknown>(key: string): T | null {
  if (isDesktop) {
    const entry = cache.get(key);
    return entry ? (parseEntry(entry) as T | null) : null;
  }
  const text = webText(key);
  if (!text) return null;
  let entry = cache.get(key);
  if (!entry || entry.text !== text) {
    entry = { text, parsed: false, value: null };
    cache.set(key, entry);
  }
  return parseEntry(entry) as T | null;
}

/** The stored text behind `readValue(key)`, or null. */
export function readText(key: string): string | null {
  if (!isDesktop) return webText(key) || null;
  const entry = cache.get(key);
  if (!entry) return null;
  // A value handed over parsed, or changed record by record, gets its text when first asked.
  entry.text ??= JSON.stringify(entry.value) ?? null;
  return entry.text;
}

/** Whether lists are changed record by record in the store instead of being rewritten whole. */
export const recordWrites: boolean = isDesktop;

function recordStep(
  key: string,
  list: readonly unknown[],
  command: 'store_upsert_records' | 'store_delete_records',
  args: object,
): void {
  cache.set(key, { text: null, parsed: true, value: list });
  if (key === LATE_KEY) lateChanges += 1;
  if (!failedReads.has(key)) enqueue({ key, command, args: { key, ...args } });
}

/**
 * Desktop: `list` is now the value under `key`, made by merging `records` (whose JSON array
 * text is `recordsText`) into the stored list and keeping its first `cap` entries. The host
 * does the same to its file, so only the changed records cross the bridge.
 */
export function upsertRecords(
  key: string,
  list: readonly unknown[],
  recordsText: string,
  cap: number,
): void {
  recordStep(key, list, 'store_upsert_records', { records: recordsText, cap });
}

/** Desktop: `list` is now the value under `key`, the stored list without the records of `id`. */
export function deleteRecords(key: string, list: readonly unknown[], id: string): void {
  recordStep(key, list, 'store_delete_records', { id });
}

/**
 * Stores `value`, whose compact JSON text the caller already holds (`text` must equal
 * `JSON.stringify(value)`). Lets a large document be serialised piece by piece.
 */
export function writeValueText(key: string, value: unknown, text: string): boolean {
  if (isDesktop) {
    cache.set(key, { text, parsed: true, value });
    if (key === LATE_KEY) lateChanges += 1;
    if (!failedReads.has(key)) enqueueWrite(key, text);
    return true;
  }
  try {
    localStorage.setItem(key, text);
  } catch {
    return false;
  }
  cache.set(key, { text, parsed: true, value });
  return true;
}

const ROOM_PROBE_KEY = 'pawnforge_room_probe';

/**
 * Web: whether local storage would take a text of `length` characters under `key` in place of
 * the one there, found by storing a stand-in of the difference under a key of its own and
 * removing it at once. Nothing stored changes. Always true in desktop mode.
 */
export function webTextFits(key: string, length: number): boolean {
  if (isDesktop) return true;
  const extra = length - (webText(key)?.length ?? 0);
  if (extra <= 0) return true;
  try {
    localStorage.setItem(ROOM_PROBE_KEY, 'x'.repeat(extra));
    return true;
  } catch {
    return false;
  } finally {
    try {
      localStorage.removeItem(ROOM_PROBE_KEY);
    } catch {
      // Nothing was stored.
    }
  }
}

/** True once accepted (desktop writes happen later, in call order); false when refused at once. */
export function writeValue(key: string, value: unknown): boolean {
  let text: string | undefined;
  try {
    text = JSON.stringify(value);
  } catch {
    return false;
  }
  if (typeof text !== 'string') return false;
  return writeValueText(key, value, text);
}

function enqueueWrite(key: string, text: string): void {
  // A newer text of the same key replaces a step that has not started yet; the order of the
  // remaining steps is unchanged, so the disk still ends as the calls left it.
  const last = queue[queue.length - 1];
  if (last && last.key === key && 'text' in last) last.text = text;
  else enqueue({ key, text });
}

function enqueue(step: WriteStep): void {
  queue.push(step);
  if (!draining) draining = drain(generation);
}

async function drain(gen: number): Promise<void> {
  for (let step = queue.shift(); step; step = gen === generation ? queue.shift() : undefined) {
    try {
      if ('text' in step) await invoke('store_write', { key: step.key, contents: step.text });
      else await invoke(step.command, step.args as Record<string, unknown>);
    } catch (err) {
      console.error(`Écriture impossible : ${step.key}`, err);
    }
  }
  if (gen === generation) draining = null;
}

/** Resolves once every write accepted so far has been attempted. */
export function whenWritesSettled(): Promise<void> {
  return draining ?? Promise.resolve();
}

const BASE36 = '0123456789abcdefghijklmnopqrstuvwxyz';

function randomBase36(count: number): string {
  let out = '';
  while (out.length < count) {
    const bytes = crypto.getRandomValues(new Uint8Array(count * 2));
    for (const b of bytes) {
      // 252 = 7 × 36: dropping the top four values keeps every digit equally likely.
      if (b < 252 && out.length < count) out += BASE36[b % 36];
    }
  }
  return out;
}

/** This window's session id, "sess_{random}_{time}"; survives reloads, not a new window. */
export function getSessionId(): string {
  try {
    const stored = sessionStorage.getItem(SESSION_KEY);
    if (stored) return stored;
  } catch {
    // No session storage: keep the id in memory for this page.
  }
  if (sessionFallback) return sessionFallback;
  const id = `sess_${randomBase36(8)}_${Date.now().toString(36)}`;
  try {
    sessionStorage.setItem(SESSION_KEY, id);
  } catch {
    sessionFallback = id;
  }
  return id;
}

/** Tests only: forget the cache, the failed reads and pending writes. */
export function resetStoreForTests(): void {
  cache = new Map();
  failedReads = new Set();
  queue = [];
  draining = null;
  generation += 1;
  sessionFallback = null;
  lateChanges = 0;
  lateRead = null;
  lateStatus.value = isDesktop ? { state: 'loading' } : { state: 'ready' };
  readErrors.value = [];
}
