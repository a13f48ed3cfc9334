// Shapes the program draws on the board, and the movable-side rule.
import type { DrawShape } from 'chessground/draw';
import type { Dests, Key } from 'chessground/types';
import type { Side } from '../chess/side';

export interface BoardShape {
  orig: string;
  dest?: string;
  brush?: 'green' | 'red' | 'yellow' | 'blue';
}

export type { Side };
export type MovableColor = 'both' | 'white' | 'black' | 'none';

/** "both" lets only the side to move play, so a piece of the other side is never picked up. */
export function resolveMovable(movable: MovableColor, turn: Side): Side | undefined {
  if (movable === 'none') return undefined;
  return movable === 'both' ? turn : movable;
}

export function toDrawShapes(shapes: readonly BoardShape[]): DrawShape[] {
  return shapes.map((s) => ({
    orig: s.orig as Key,
    dest: s.dest as Key | undefined,
    brush: s.brush,
  }));
}

export function toDests(dests: ReadonlyMap<string, readonly string[]>): Dests {
  return new Map([...dests].map(([from, to]) => [from as Key, [...to] as Key[]]));
}

/** A text that changes exactly when the destinations change. */
export function destsSignature(dests: ReadonlyMap<string, readonly string[]>): string {
  let out = '';
  for (const [from, to] of dests) out += `${from}:${to.join(',')};`;
  return out;
}

export function shapesSignature(shapes: readonly BoardShape[]): string {
  return shapes.map((s) => `${s.orig}${s.dest ?? ''}${s.brush ?? ''}`).join(';');
}
