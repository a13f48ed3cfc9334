import type { ComponentChildren } from 'preact';
import { useLayoutEffect, useRef } from 'preact/hooks';
import { styleFor } from '../chess/classify';
import { displaySan, type Notation } from '../chess/notation';
import type { GameReview } from '../chess/review';
import type { MoveNode, MoveTree } from '../chess/tree';
import { moveNumberOf } from './reviewRules';

export interface MoveTreeViewProps {
  tree: MoveTree;
  review: GameReview | null;
  /** The current node; its change redraws the view (the tree changes in place). */
  currentId: string;
  notation: Notation;
  /** Bumped at every change of the tree. */
  version: number;
  onSelect: (id: string) => void;
}

const QUIET = new Set(['best', 'great', 'brilliant', 'good']);

interface Ctx {
  tree: MoveTree;
  review: GameReview | null;
  currentId: string;
  notation: Notation;
  onSelect: (id: string) => void;
}

function MoveButton({ node, ctx, dot }: { node: MoveNode; ctx: Ctx; dot: boolean }) {
  const current = node.id === ctx.currentId;
  let dotColour: string | null = null;
  if (dot && ctx.review) {
    const entry = ctx.review.plies[node.ply - 1];
    if (entry && entry.fenAfter === node.fen && !QUIET.has(entry.classification))
      dotColour = styleFor(entry.classification).dot;
  }
  return (
    <button
      type="button"
      data-node={node.id}
      data-current={current ? '' : undefined}
      onClick={() => ctx.onSelect(node.id)}
      class={`inline-flex items-center gap-1 rounded px-1 hover:bg-zinc-800 ${
        current ? 'font-bold text-amber-400' : 'text-zinc-200'
      }`}
    >
      {dotColour && (
        <span class="h-2 w-2 rounded-full" style={{ background: dotColour }} aria-hidden />
      )}
      {displaySan(node.san ?? '', ctx.notation)}
    </button>
  );
}

/**
 * The continuation of `start`: its main moves in one flow, each alternative as an indented
 * block where it branches off. Walks the main line in a loop so long games nest no deeper
 * than their variations.
 */
function continuation(start: MoveNode, forcedFirst: boolean, ctx: Ctx): ComponentChildren[] {
  const out: ComponentChildren[] = [];
  let node = start;
  let forced = forcedFirst;
  for (;;) {
    const [firstId, ...altIds] = node.children;
    const m = firstId !== undefined ? ctx.tree.getNode(firstId) : undefined;
    if (!m || !m.san) return out;
    if (m.ply % 2 === 1 || forced) {
      const n = moveNumberOf(m.ply);
      out.push(
        <span key={`n${m.id}`} class="text-zinc-500">
          {m.ply % 2 === 1 ? `${n}.` : `${n}...`}
        </span>,
        ' ',
      );
    }
    out.push(<MoveButton key={m.id} node={m} ctx={ctx} dot />, ' ');
    for (const id of altIds) {
      const a = ctx.tree.getNode(id);
      if (!a) continue;
      out.push(
        <div key={`v${a.id}`} class="my-0.5 ml-3 border-l-2 border-sky-500/60 pl-2">
          <MoveButton node={a} ctx={ctx} dot={false} /> {continuation(a, false, ctx)}
        </div>,
      );
    }
    forced = altIds.length > 0;
    node = m;
  }
}

/** The analysis tree with its variations, move numbers and review dots. */
export function MoveTreeView(props: MoveTreeViewProps) {
  const box = useRef<HTMLDivElement>(null);
  const ctx: Ctx = props;
  // Keep the current move in sight inside the scrolling box.
  useLayoutEffect(() => {
    const el = box.current;
    const cur = el?.querySelector<HTMLElement>('[data-current]');
    if (!el || !cur) return;
    const top = cur.offsetTop; // the box is the offset parent
    if (top < el.scrollTop) el.scrollTop = top;
    else if (top + cur.offsetHeight > el.scrollTop + el.clientHeight)
      el.scrollTop = top + cur.offsetHeight - el.clientHeight;
  }, [props.currentId, props.version]);
  const items = continuation(props.tree.root, false, ctx);
  return (
    <div
      ref={box}
      class="relative max-h-56 overflow-y-auto rounded-lg bg-zinc-950/40 p-2 text-sm leading-7"
      data-testid="move-tree"
    >
      {items.length > 0 ? items : <span class="text-zinc-500">Aucun coup pour l'instant.</span>}
    </div>
  );
}
