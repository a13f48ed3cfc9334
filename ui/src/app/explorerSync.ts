// Keeps the explorer's index (on its worker) equal to the library: the whole library once
// after the first paint, in chunks, then only the records each write adds, changes or removes.
import { computed, effect, signal, type ReadonlySignal } from '@preact/signals';
import type { SavedGame } from '../savedGames/library';
import { indexGameOf } from '../explorer/indexGame';
import {
  ALL_GAMES,
  type ExplorerAnswer,
  type ExplorerFilter,
  type OpeningsSummary,
} from '../explorer/explorerQuery';
import type { ExplorerReply, ExplorerRequest } from '../explorer/explorerService';
import type { ExplorerPort } from '../platform/explorerWorker';

/** Records per message: a chunk's copy to the worker stays a few milliseconds of the page. */
export const CHUNK = 250;

export interface BuildProgress {
  done: number;
  total: number;
}

type Pending = (reply: ExplorerReply) => void;

export class ExplorerSync {
  /** Games sent and taken in the current run of writes; `done === total` once caught up. */
  readonly progress = signal<BuildProgress>({ done: 0, total: 0 });
  /** The explorer tab's filters, kept while the player moves through positions. */
  readonly filter = signal<ExplorerFilter>(ALL_GAMES);
  /** Bumped whenever the index changed, so shown answers are asked again. */
  readonly version = signal(0);
  /** False until the library first met at start-up is indexed. */
  readonly ready = signal(false);
  /** A build worth showing runs: the first one, or one of many games (a restore). */
  readonly building = computed(() => {
    const { done, total } = this.progress.value;
    return done < total && (!this.ready.value || total > CHUNK);
  });

  private port: ExplorerPort | null = null;
  private known = new Map<string, SavedGame>();
  private queue: SavedGame[] = [];
  private inFlight = 0;
  private nextId = 1;
  private readonly pending = new Map<number, Pending>();
  private stop: (() => void) | null = null;

  constructor(
    private readonly games: ReadonlySignal<readonly SavedGame[]>,
    private readonly openPort: () => ExplorerPort,
  ) {}

  /** Starts the worker and follows the library from now on. */
  start(): void {
    if (this.port) return;
    const port = (this.port = this.openPort());
    port.onReply = (reply) => this.receive(reply);
    this.stop = effect(() => this.follow(this.games.value));
  }

  dispose(): void {
    this.stop?.();
    this.port?.close();
    this.port = null;
  }

  lookup(fen: string, filter: ExplorerFilter): Promise<ExplorerAnswer> {
    return this.ask(
      (id) => ({ kind: 'lookup', id, fen, filter }),
      (r) => (r.kind === 'answer' ? r.answer : { games: 0, rows: [], recent: [] }),
    );
  }

  /** For each (FEN, UCI) pair, whether a library game played that move there. */
  played(asked: [string, string][]): Promise<boolean[]> {
    return this.ask(
      (id) => ({ kind: 'played', id, asked }),
      (r) => (r.kind === 'played' ? r.played : []),
    );
  }

  openings(): Promise<OpeningsSummary> {
    return this.ask(
      (id) => ({ kind: 'openings', id }),
      (r) => (r.kind === 'openings' ? r.summary : { white: [], black: [] }),
    );
  }

  /** Bytes of the index's arrays and of the worker's heap (where known). */
  memory(): Promise<{ bytes: number; heap: number | null }> {
    return this.ask(
      (id) => ({ kind: 'memory', id }),
      (r) => (r.kind === 'memory' ? { bytes: r.bytes, heap: r.heap } : { bytes: 0, heap: null }),
    );
  }

  private ask<T>(make: (id: number) => ExplorerRequest, read: (r: ExplorerReply) => T): Promise<T> {
    const port = this.port;
    if (!port) return Promise.resolve(read({ kind: 'stored', count: 0, skipped: 0 }));
    const id = this.nextId++;
    return new Promise((resolve) => {
      this.pending.set(id, (reply) => resolve(read(reply)));
      port.post(make(id));
    });
  }

  private receive(reply: ExplorerReply): void {
    if (reply.kind === 'stored') {
      this.inFlight--;
      const { done, total } = this.progress.peek();
      this.progress.value = { done: done + reply.count, total };
      this.version.value++;
      this.pump();
      return;
    }
    const answer = this.pending.get(reply.id);
    this.pending.delete(reply.id);
    answer?.(reply);
  }

  /** Compares the library with what was sent: records are never changed in place. */
  private follow(list: readonly SavedGame[]): void {
    const next = new Map<string, SavedGame>();
    const changed: SavedGame[] = [];
    for (const game of list) {
      next.set(game.id, game);
      if (this.known.get(game.id) !== game) changed.push(game);
    }
    const removed: string[] = [];
    for (const id of this.known.keys()) if (!next.has(id)) removed.push(id);
    this.known = next;
    if (removed.length > 0) {
      this.port?.post({ kind: 'remove', ids: removed });
      this.version.value++;
    }
    // A queued record replaced or removed since is dropped from the count as well.
    const queued = this.queue.length;
    this.queue = this.queue.filter((g) => next.get(g.id) === g);
    let { done, total } = this.progress.peek();
    total -= queued - this.queue.length;
    if (done === total) done = total = 0;
    this.progress.value = { done, total: total + changed.length };
    this.queue.push(...changed);
    this.pump();
  }

  /** One chunk at a time, so the page stays free and a later write is not held behind all. */
  private pump(): void {
    const port = this.port;
    if (!port) return;
    if (this.queue.length === 0) {
      if (this.inFlight === 0 && !this.ready.peek()) this.ready.value = true;
      return;
    }
    if (this.inFlight > 0) return;
    const chunk = this.queue.splice(0, CHUNK);
    this.inFlight++;
    port.post({ kind: 'put', games: chunk.map(indexGameOf) });
  }
}
