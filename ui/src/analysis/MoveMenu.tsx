import { useSignal } from '@preact/signals';
import { useEffect, useRef } from 'preact/hooks';
import { MOVE_MARKS } from '../chess/pgnNags';
import type { MoveNode } from '../chess/tree';
import { editableComment } from '../chess/treeEdit';

/** What the annotator chose for a move. */
export type MoveEdit =
  | { kind: 'comment'; text: string }
  | { kind: 'mark'; nag: number | null }
  | { kind: 'promote' }
  | { kind: 'delete' };

export interface MoveMenuProps {
  node: MoveNode | null;
  x: number;
  y: number;
  onEdit: (edit: MoveEdit) => void;
  onClose: () => void;
}

const ITEM =
  'block w-full rounded px-3 py-1.5 text-left text-sm hover:bg-zinc-700 focus:bg-zinc-700';

/** A move's menu: comment, mark, promote its variation, delete from it. Escape closes it. */
export function MoveMenu({ node, x, y, onEdit, onClose }: MoveMenuProps) {
  const view = useSignal<'menu' | 'comment' | 'marks'>('menu');
  const text = useSignal(node ? editableComment(node) : '');
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    box.current?.querySelector<HTMLElement>('button, textarea')?.focus();
  }, [view.value]);
  useEffect(() => {
    const away = (e: PointerEvent) => {
      if (box.current && !box.current.contains(e.target as Node)) onClose();
    };
    window.addEventListener('pointerdown', away);
    return () => window.removeEventListener('pointerdown', away);
  }, [onClose]);
  if (!node) return null;
  const left = Math.max(8, Math.min(x, window.innerWidth - 240));
  const top = Math.max(8, Math.min(y, window.innerHeight - 260));
  return (
    <div
      ref={box}
      role="menu"
      aria-label={`Coup ${node.san}`}
      data-testid="move-menu"
      class="fixed z-50 w-56 rounded-lg border border-zinc-700 bg-zinc-900 p-1 text-zinc-100 shadow-xl"
      style={{ left: `${left}px`, top: `${top}px` }}
      onKeyDown={(e) => {
        if (e.key === 'Escape') {
          e.stopPropagation();
          onClose();
        }
      }}
    >
      {view.value === 'menu' && (
        <>
          <button
            type="button"
            role="menuitem"
            class={ITEM}
            onClick={() => (view.value = 'comment')}
          >
            Commenter
          </button>
          <button type="button" role="menuitem" class={ITEM} onClick={() => (view.value = 'marks')}>
            Annoter
          </button>
          <button
            type="button"
            role="menuitem"
            class={ITEM}
            onClick={() => onEdit({ kind: 'promote' })}
          >
            Promouvoir la variante
          </button>
          <button
            type="button"
            role="menuitem"
            class={`${ITEM} text-red-300`}
            onClick={() => onEdit({ kind: 'delete' })}
          >
            Supprimer à partir d'ici
          </button>
        </>
      )}
      {view.value === 'marks' && (
        <div class="grid grid-cols-3 gap-1 p-1">
          {MOVE_MARKS.map((m) => (
            <button
              key={m.nag}
              type="button"
              role="menuitem"
              title={m.name}
              aria-label={m.name}
              class="rounded bg-zinc-800 px-2 py-1.5 font-bold hover:bg-zinc-700 focus:bg-zinc-700"
              onClick={() => onEdit({ kind: 'mark', nag: m.nag })}
            >
              {m.glyph}
            </button>
          ))}
          <button
            type="button"
            role="menuitem"
            class="col-span-3 rounded px-2 py-1 text-sm text-zinc-400 hover:bg-zinc-700"
            onClick={() => onEdit({ kind: 'mark', nag: null })}
          >
            Sans annotation
          </button>
        </div>
      )}
      {view.value === 'comment' && (
        <form
          class="flex flex-col gap-2 p-1"
          onSubmit={(e) => {
            e.preventDefault();
            onEdit({ kind: 'comment', text: text.value });
          }}
        >
          <label class="text-xs text-zinc-400" for="move-comment">
            Commentaire du coup {node.san}
          </label>
          <textarea
            id="move-comment"
            rows={3}
            class="rounded border border-zinc-700 bg-zinc-950 p-1 text-sm"
            value={text.value}
            onInput={(e) => (text.value = (e.target as HTMLTextAreaElement).value)}
            onKeyDown={(e) => {
              if (e.key === 'Enter' && (e.ctrlKey || e.metaKey)) {
                e.preventDefault();
                onEdit({ kind: 'comment', text: text.value });
              }
            }}
          />
          <div class="flex justify-end gap-2">
            <button
              type="button"
              class="rounded px-2 py-1 text-sm hover:bg-zinc-700"
              onClick={onClose}
            >
              Annuler
            </button>
            <button
              type="submit"
              class="rounded bg-amber-500 px-2 py-1 text-sm font-semibold text-zinc-950"
            >
              Enregistrer
            </button>
          </div>
        </form>
      )}
    </div>
  );
}
