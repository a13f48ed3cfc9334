import { useEffect, useRef } from 'preact/hooks';
import { displaySan, type Notation } from '../chess/notation';

export interface MoveRow {
  number: number;
  first: string;
  second: string | null;
}

/**
 * Pairs the path's moves two by two, numbered from 1 whichever side moved first:
 * a game starting with Black to move has Black's move first in row 1.
 */
export function moveListRows(sans: readonly string[]): MoveRow[] {
  const rows: MoveRow[] = [];
  for (let i = 0; i < sans.length; i += 2) {
    rows.push({ number: i / 2 + 1, first: sans[i], second: sans[i + 1] ?? null });
  }
  return rows;
}

export interface MoveListProps {
  sans: readonly string[];
  notation: Notation;
  placeholder: string;
}

export function MoveList({ sans, notation, placeholder }: MoveListProps) {
  const box = useRef<HTMLDivElement>(null);
  // Keep the latest move in view as the game grows.
  useEffect(() => {
    const el = box.current;
    if (el) el.scrollTop = el.scrollHeight;
  }, [sans.length]);
  if (sans.length === 0) return <p class="text-sm text-zinc-500">{placeholder}</p>;
  return (
    <div
      ref={box}
      class="max-h-52 overflow-y-auto rounded-xl bg-black/20 p-2 text-sm"
      data-testid="move-list"
    >
      {moveListRows(sans).map((row) => (
        <div key={row.number} class="grid grid-cols-[2.5rem_1fr_1fr] gap-1 px-1 py-0.5">
          <span class="text-zinc-500">{row.number}.</span>
          <span class="font-medium text-zinc-100">{displaySan(row.first, notation)}</span>
          <span class="font-medium text-zinc-100">
            {row.second === null ? '' : displaySan(row.second, notation)}
          </span>
        </div>
      ))}
    </div>
  );
}
