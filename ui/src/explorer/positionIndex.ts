// The library's positions: for each position reached, the moves played from it and the games
// that played them, so the explorer answers at once for any position, transpositions included.
//
// Built for 20,000 games of about 80 plies: positions live in an open-addressing table of typed
// arrays keyed by `positionKey`, and every (game, ply) is one "visit" in typed arrays, chained
// per position. A game's visits are contiguous, so removing one marks its range dead; the dead
// are squeezed out once they weigh as much as the living. No write ever replays the library.
import type { Chess } from 'chessops/chess';
import type { NormalMove } from 'chessops/types';
import { parsePgn, startingPosition } from 'chessops/pgn';
import { parseSan } from 'chessops/san';
import { repairTagLines } from '../chess/pgnTags';
import type { IndexGame } from './indexGame';
import { positionKey, type PositionKey } from './positionKey';

/** The move code of a visit at a game's last position, where no move was played. */
export const NO_MOVE = 0xffff;
const EMPTY = -2;
const NONE = -1;
const PROMOTIONS: readonly string[] = ['', 'knight', 'bishop', 'rook', 'queen', 'king'] as const;

export function moveCode(move: NormalMove): number {
  const promo = move.promotion ? PROMOTIONS.indexOf(move.promotion) : 0;
  return move.from | (move.to << 6) | (promo << 12);
}

export function codeMove(code: number): NormalMove {
  const move: NormalMove = { from: code & 63, to: (code >> 6) & 63 };
  const promo = code >> 12;
  if (promo > 0) move.promotion = PROMOTIONS[promo] as NormalMove['promotion'];
  return move;
}

/** What the index keeps of a game: the record's fields without its text; `start` and `length` locate its visits. */
export interface IndexedGame extends Omit<IndexGame, 'pgn'> {
  start: number;
  length: number;
}

/** One pass over a position's visits: the game, the move played (NO_MOVE at its end), the ply. */
export type VisitFn = (game: IndexedGame, move: number, ply: number, slot: number) => void;

/** The positions of a game's main line and the moves played from them; null when unplayable. */
function replay(pgn: string): { keys: number[]; moves: number[] } | null {
  const game = parsePgn(repairTagLines(pgn))[0];
  if (!game) return null;
  const start = startingPosition(game.headers);
  if (start.isErr || start.value.rules !== 'chess') return null;
  const pos = start.value as Chess;
  const keys: number[] = [];
  const moves: number[] = [];
  const key: PositionKey = { a: 0, b: 0 };
  for (const node of game.moves.mainline()) {
    const move = parseSan(pos, node.san);
    if (!move || !('from' in move)) return null;
    positionKey(pos, key);
    keys.push(key.a, key.b);
    moves.push(moveCode(move));
    pos.play(move);
  }
  positionKey(pos, key);
  keys.push(key.a, key.b);
  moves.push(NO_MOVE);
  return { keys, moves };
}

export class PositionIndex {
  // Position table: two key words and the position's latest visit (EMPTY: free slot).
  private keyA = new Uint32Array(1 << 12);
  private keyB = new Uint32Array(1 << 12);
  private head = new Int32Array(1 << 12).fill(EMPTY);
  private positions = 0;
  // Visits: the game's slot (NONE once removed), the move, the previous visit of the position
  // and the position's table slot.
  private vGame = new Int32Array(1 << 12);
  private vMove = new Uint16Array(1 << 12);
  private vNext = new Int32Array(1 << 12);
  private vSlot = new Int32Array(1 << 12);
  private visits = 0;
  private dead = 0;
  private readonly games: (IndexedGame | null)[] = [];
  private readonly slotOfId = new Map<string, number>();
  private readonly freeSlots: number[] = [];
  private readonly unplayable = new Set<string>();

  /** Game slots in use or free: every slot number passed to a visit is below it. */
  get slots(): number {
    return this.games.length;
  }

  /** Games indexed. */
  get size(): number {
    return this.slotOfId.size;
  }
  /** Games skipped because their moves cannot be replayed. */
  get skipped(): number {
    return this.unplayable.size;
  }

  /** Adds a game, or replaces the one of the same id; false when it cannot be replayed. */
  put(game: IndexGame): boolean {
    this.remove(game.id);
    const line = replay(game.pgn);
    if (!line) {
      this.unplayable.add(game.id);
      return false;
    }
    const slot = this.freeSlots.pop() ?? this.games.length;
    const entry: IndexedGame = {
      id: game.id,
      mode: game.mode,
      result: game.result,
      timestamp: game.timestamp,
      whiteName: game.whiteName,
      blackName: game.blackName,
      start: this.visits,
      length: line.moves.length,
    };
    if (game.playerColor) entry.playerColor = game.playerColor;
    this.games[slot] = entry;
    this.slotOfId.set(game.id, slot);
    this.reserveVisits(line.moves.length);
    for (let i = 0; i < line.moves.length; i++) {
      const p = this.slotFor(line.keys[2 * i], line.keys[2 * i + 1], true);
      const v = this.visits++;
      this.vGame[v] = slot;
      this.vMove[v] = line.moves[i];
      this.vSlot[v] = p;
      this.vNext[v] = this.head[p];
      this.head[p] = v;
    }
    return true;
  }

  /** Removes a game; nothing happens for an id the index does not hold. */
  remove(id: string): void {
    this.unplayable.delete(id);
    const slot = this.slotOfId.get(id);
    if (slot === undefined) return;
    const game = this.games[slot]!;
    for (let v = game.start; v < game.start + game.length; v++) this.vGame[v] = NONE;
    this.dead += game.length;
    this.games[slot] = null;
    this.slotOfId.delete(id);
    this.freeSlots.push(slot);
    if (this.dead > 4096 && this.dead > this.visits - this.dead) this.compact();
  }

  has(id: string): boolean {
    return this.slotOfId.has(id) || this.unplayable.has(id);
  }

  /** Calls `fn` for every living visit of the position, latest first. */
  forEachVisit(key: PositionKey, fn: VisitFn): void {
    const p = this.slotFor(key.a, key.b, false);
    if (p < 0) return;
    for (let v = this.head[p]; v >= 0; v = this.vNext[v]) {
      const slot = this.vGame[v];
      if (slot === NONE) continue;
      const game = this.games[slot]!;
      fn(game, this.vMove[v], v - game.start, slot);
    }
  }

  /** Whether some game played the move (a move code) from the position. */
  played(key: PositionKey, code: number): boolean {
    const p = this.slotFor(key.a, key.b, false);
    if (p < 0) return false;
    for (let v = this.head[p]; v >= 0; v = this.vNext[v]) {
      if (this.vMove[v] === code && this.vGame[v] !== NONE) return true;
    }
    return false;
  }

  /** Whether some game reached the position. */
  reached(key: PositionKey): boolean {
    const p = this.slotFor(key.a, key.b, false);
    if (p < 0) return false;
    for (let v = this.head[p]; v >= 0; v = this.vNext[v]) if (this.vGame[v] !== NONE) return true;
    return false;
  }

  /** Bytes held by the typed arrays (the bulk of the index). */
  get bytes(): number {
    return (
      this.keyA.byteLength +
      this.keyB.byteLength +
      this.head.byteLength +
      this.vGame.byteLength +
      this.vMove.byteLength +
      this.vNext.byteLength +
      this.vSlot.byteLength
    );
  }

  /** The table slot of a key: found, else claimed (when `claim`) or -1. */
  private slotFor(a: number, b: number, claim: boolean): number {
    if (claim && (this.positions + 1) * 4 > this.head.length * 3) this.growTable();
    const mask = this.head.length - 1;
    let i = (a ^ Math.imul(b, 0x9e3779b1)) & mask;
    for (;;) {
      if (this.head[i] === EMPTY) {
        if (!claim) return -1;
        this.keyA[i] = a;
        this.keyB[i] = b;
        this.head[i] = NONE;
        this.positions++;
        return i;
      }
      if (this.keyA[i] === a && this.keyB[i] === b) return i;
      i = (i + 1) & mask;
    }
  }

  private growTable(): void {
    const { keyA, keyB, head } = this;
    const size = head.length * 2;
    this.keyA = new Uint32Array(size);
    this.keyB = new Uint32Array(size);
    this.head = new Int32Array(size).fill(EMPTY);
    this.positions = 0;
    const moved = new Int32Array(head.length);
    for (let i = 0; i < head.length; i++) {
      if (head[i] === EMPTY) continue;
      const p = this.slotFor(keyA[i], keyB[i], true);
      this.head[p] = head[i];
      moved[i] = p;
    }
    for (let v = 0; v < this.visits; v++) this.vSlot[v] = moved[this.vSlot[v]];
  }

  private reserveVisits(more: number): void {
    const need = this.visits + more;
    if (need <= this.vGame.length) return;
    let size = this.vGame.length;
    while (size < need) size *= 2;
    const grow = <T extends Int32Array | Uint16Array>(old: T, make: (n: number) => T): T => {
      const next = make(size);
      next.set(old.subarray(0, this.visits));
      return next;
    };
    this.vGame = grow(this.vGame, (n) => new Int32Array(n));
    this.vMove = grow(this.vMove, (n) => new Uint16Array(n));
    this.vNext = grow(this.vNext, (n) => new Int32Array(n));
    this.vSlot = grow(this.vSlot, (n) => new Int32Array(n));
  }

  /** Squeezes out removed games' visits and chains the rest again, oldest first. */
  private compact(): void {
    const { vGame, vMove, vSlot } = this;
    const total = this.visits;
    for (let i = 0; i < this.head.length; i++) if (this.head[i] !== EMPTY) this.head[i] = NONE;
    let w = 0;
    for (let v = 0; v < total; v++) {
      const slot = vGame[v];
      if (slot === NONE) continue;
      const game = this.games[slot]!;
      if (v === game.start) game.start = w;
      vGame[w] = slot;
      vMove[w] = vMove[v];
      vSlot[w] = vSlot[v];
      this.vNext[w] = this.head[vSlot[v]];
      this.head[vSlot[v]] = w;
      w++;
    }
    this.visits = w;
    this.dead = 0;
  }
}
