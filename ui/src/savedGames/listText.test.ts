import { describe, expect, it, vi } from 'vitest';
import { ListText } from './listText';

const cache = new WeakMap<object, string>();
function textOf(item: unknown): string {
  if (item === null || typeof item !== 'object') return JSON.stringify(item) ?? 'null';
  let t = cache.get(item);
  if (t === undefined) cache.set(item, (t = JSON.stringify(item)));
  return t;
}

/** A small deterministic generator, so a failure can be replayed. */
function random(seed: number) {
  return () => {
    seed = (seed * 1103515245 + 12345) % 2 ** 31;
    return seed / 2 ** 31;
  };
}

let serial = 0;
const item = () => ({
  id: `g${serial++}`,
  pgn: '1. e4 "é" \\ e5\n',
  n: serial % 7 ? serial : null,
});

describe('ListText', () => {
  it('always equals the plain serialisation through random edits', () => {
    const rnd = random(7);
    const lt = new ListText(textOf);
    let list: unknown[] = Array.from({ length: 300 }, item);
    expect(lt.serialize(list)).toBe(JSON.stringify(list));
    for (let step = 0; step < 400; step++) {
      const next = [...list];
      const at = Math.floor(rnd() * (next.length + 1));
      const op = rnd();
      if (op < 0.3)
        next.splice(at, 1, item()); // replace
      else if (op < 0.5)
        next.splice(at, 0, item()); // insert
      else if (op < 0.65)
        next.splice(at, Math.floor(rnd() * 80)); // remove a stretch
      else if (op < 0.75)
        next.unshift(item(), item()); // newest first
      else if (op < 0.85)
        next.length = Math.floor(next.length * 0.8); // shrink
      else if (op < 0.9)
        next.reverse(); // everything moved
      else if (op < 0.95) next.push(3, 'x', null);
      else next.splice(0, next.length);
      list = next;
      expect(lt.serialize(list)).toBe(JSON.stringify(list));
    }
  });

  it('serialises only what is new when one record changes in a long list', () => {
    const calls = vi.fn(textOf);
    const lt = new ListText(calls);
    const list = Array.from({ length: 5000 }, item);
    lt.serialize(list);
    calls.mockClear();
    const next = [item(), ...list.slice(1)];
    expect(lt.serialize(next)).toBe(JSON.stringify(next));
    expect(calls).toHaveBeenCalledTimes(1);
  });

  it('adopts a stored text that matches, checking it in slices', () => {
    const list = Array.from({ length: 50 }, item);
    const calls = vi.fn(textOf);
    const lt = new ListText(calls);
    lt.adopt(list, JSON.stringify(list));
    expect(lt.knows(list)).toBe(true);
    let rounds = 0;
    while (!lt.verify(20)) rounds++;
    expect(rounds).toBe(2);
    calls.mockClear();
    const next = [item(), ...list];
    expect(lt.serialize(next)).toBe(JSON.stringify(next));
    expect(calls).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['spaces', (l: unknown[]) => JSON.stringify(l, null, 1)],
    ['another number form', (l: unknown[]) => JSON.stringify(l).replace('"n":1,', '"n":1.0,')],
    ['a trailing character', (l: unknown[]) => `${JSON.stringify(l)} `],
    ['a missing record', (l: unknown[]) => JSON.stringify(l.slice(1))],
    ['not an array', () => '{}'],
  ])('rejects an adopted text with %s and still writes the right text', (_, form) => {
    serial = 0;
    const list = Array.from({ length: 10 }, item);
    const lt = new ListText(textOf);
    lt.adopt(list, form(list));
    lt.verify(Infinity);
    const next = [item(), ...list.slice(1)];
    expect(lt.serialize(next)).toBe(JSON.stringify(next));
  });

  it('handles the empty list', () => {
    const lt = new ListText(textOf);
    lt.adopt([], '[]');
    expect(lt.verify(5)).toBe(true);
    expect(lt.serialize([])).toBe('[]');
    const one = [item()];
    expect(lt.serialize(one)).toBe(JSON.stringify(one));
  });
});
