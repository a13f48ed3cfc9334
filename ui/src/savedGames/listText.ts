// JSON text of a large list of immutable items, rebuilt from the previous text: runs of items
// that are still there (same objects, same order) are copied from it as slices, and only items
// new to the list are serialised. The library writes 16 MB after every move of a bot game; this
// keeps that to one copy of the text instead of a full serialisation.

interface Snapshot {
  list: readonly unknown[];
  text: string;
  /** ends[i]: index just past item i's text in `text`. */
  ends: number[];
}

interface Adoption extends Snapshot {
  next: number;
  pos: number;
}

// How far ahead in the previous list an item is looked for before it counts as new.
const LOOKAHEAD = 64;

export class ListText {
  private base: Snapshot | null = null;
  private pending: Adoption | null = null;

  constructor(private readonly textOf: (item: unknown) => string) {}

  /** True when `list` is the one last serialised or adopted. */
  knows(list: readonly unknown[]): boolean {
    return this.base?.list === list || this.pending?.list === list;
  }

  /** Takes a stored text said to be `list`'s serialisation; `verify` checks it piece by piece. */
  adopt(list: readonly unknown[], text: string): void {
    this.pending = text.startsWith('[')
      ? { list, text, ends: new Array<number>(list.length), next: 0, pos: 1 }
      : null;
  }

  /** Checks up to `count` more items of an adopted text; true once nothing is left to check. */
  verify(count: number): boolean {
    const p = this.pending;
    if (!p) return true;
    const { list, text, ends } = p;
    const stop = Math.min(list.length, p.next + count);
    for (; p.next < stop; p.next++) {
      const piece = this.textOf(list[p.next]);
      const end = p.pos + piece.length;
      const sep = p.next === list.length - 1 ? ']' : ',';
      if (!text.startsWith(piece, p.pos) || text[end] !== sep) {
        this.pending = null;
        return true;
      }
      ends[p.next] = end;
      p.pos = end + 1;
    }
    if (p.next < list.length) return false;
    this.pending = null;
    if (p.pos === text.length || (list.length === 0 && text === '[]')) {
      this.base = { list, text, ends };
    }
    return true;
  }

  serialize(list: readonly unknown[]): string {
    if (this.base?.list === list) return this.base.text;
    if (this.pending) this.verify(Infinity);
    const snapshot = this.base ? this.rebuild(this.base, list) : this.build(list);
    this.base = snapshot;
    return snapshot.text;
  }

  private build(list: readonly unknown[]): Snapshot {
    const ends = new Array<number>(list.length);
    // Linked, not joined, as in `rebuild`: one copy, when the text is first read whole.
    let text = '[';
    list.forEach((item, i) => {
      if (i > 0) text += ',';
      text += this.textOf(item);
      ends[i] = text.length;
    });
    return { list, text: text + ']', ends };
  }

  private rebuild(old: Snapshot, list: readonly unknown[]): Snapshot {
    const prev = old.list;
    const pieces: string[] = [];
    const ends = new Array<number>(list.length);
    let pos = 1;
    let i = 0;
    let j = 0;
    while (i < list.length) {
      const item = list[i];
      let k = -1;
      for (let d = 0; d <= LOOKAHEAD && j + d < prev.length; d++) {
        if (prev[j + d] === item) {
          k = j + d;
          break;
        }
      }
      if (pieces.length > 0) {
        pieces.push(',');
        pos += 1;
      }
      if (k < 0) {
        const piece = this.textOf(item);
        pieces.push(piece);
        pos += piece.length;
        ends[i++] = pos;
        continue;
      }
      let run = 1;
      while (i + run < list.length && k + run < prev.length && list[i + run] === prev[k + run]) {
        run++;
      }
      const from = k === 0 ? 1 : old.ends[k - 1] + 1;
      const to = old.ends[k + run - 1];
      pieces.push(old.text.slice(from, to));
      const shift = pos - from;
      for (let r = 0; r < run; r++) ends[i + r] = old.ends[k + r] + shift;
      pos += to - from;
      i += run;
      j = k + run;
    }
    // Concatenation, not join: the engine links the pieces and copies them once, when the
    // text is first read as a whole.
    let text = '[';
    for (const piece of pieces) text += piece;
    return { list, text: text + ']', ends };
  }
}
