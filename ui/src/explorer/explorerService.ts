// The explorer's side of its worker: requests in, replies out, over one position index. The
// worker runs it; where no worker can start, the page runs the same service.
import type { IndexGame } from './indexGame';
import {
  lookup,
  openingsSummary,
  playedMoves,
  type ExplorerAnswer,
  type ExplorerFilter,
  type OpeningsSummary,
} from './explorerQuery';
import { PositionIndex } from './positionIndex';

export type ExplorerRequest =
  | { kind: 'put'; games: IndexGame[] }
  | { kind: 'remove'; ids: string[] }
  | { kind: 'lookup'; id: number; fen: string; filter: ExplorerFilter }
  | { kind: 'played'; id: number; asked: [string, string][] }
  | { kind: 'openings'; id: number }
  | { kind: 'memory'; id: number };

export type ExplorerReply =
  /** Games taken by a `put` (replayed or skipped); `skipped` counts all unplayable ones so far. */
  | { kind: 'stored'; count: number; skipped: number }
  | { kind: 'answer'; id: number; answer: ExplorerAnswer }
  | { kind: 'played'; id: number; played: boolean[] }
  | { kind: 'openings'; id: number; summary: OpeningsSummary }
  /** `heap`: the JavaScript heap in use where the engine tells it (Chromium), else null. */
  | { kind: 'memory'; id: number; bytes: number; heap: number | null };

function heapInUse(): number | null {
  const memory = (performance as { memory?: { usedJSHeapSize?: number } }).memory;
  return typeof memory?.usedJSHeapSize === 'number' ? memory.usedJSHeapSize : null;
}

export class ExplorerService {
  readonly index = new PositionIndex();

  handle(request: ExplorerRequest): ExplorerReply | null {
    const index = this.index;
    switch (request.kind) {
      case 'put':
        for (const game of request.games) index.put(game);
        return { kind: 'stored', count: request.games.length, skipped: index.skipped };
      case 'remove':
        for (const id of request.ids) index.remove(id);
        return null;
      case 'lookup':
        return {
          kind: 'answer',
          id: request.id,
          answer: lookup(index, request.fen, request.filter),
        };
      case 'played':
        return { kind: 'played', id: request.id, played: playedMoves(index, request.asked) };
      case 'openings':
        return { kind: 'openings', id: request.id, summary: openingsSummary(index) };
      case 'memory':
        return { kind: 'memory', id: request.id, bytes: index.bytes, heap: heapInUse() };
    }
  }
}
