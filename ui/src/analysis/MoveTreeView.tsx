import { useComputed, useSignal, type ReadonlySignal } from '@preact/signals';
import { Component, type ComponentChildren } from 'preact';
import { useEffect, useMemo, useRef } from 'preact/hooks';
import { styleFor } from '../chess/classify';
import { displaySan, type Notation } from '../chess/notation';
import type { GameReview } from '../chess/review';
import { readComments } from '../chess/pgnComments';
import { nagGlyph } from '../chess/pgnNags';
import { moveNumber, numberingOf, type Numbering } from '../chess/pgnWriter';
import type { MoveNode, MoveTree } from '../chess/tree';
import { MoveMenu, type MoveEdit } from './MoveMenu';

export interface MoveTreeViewProps {
  tree: MoveTree;
  review: GameReview | null;
  /** The current node's id. */
  currentId: string;
  notation: Notation;
  /** Moves that start a line none of the player's games played (marked "nouveau"). */
  newIds?: ReadonlySet<string>;
  onSelect: (id: string) => void;
  /** An edit chosen in a move's menu (right click or long press); without it, no menu. */
  onEdit?: (id: string, edit: MoveEdit) => void;
}

// Plain verdicts carry no mark in the list; the notable ones a dot and their glyph.
const QUIET = new Set(['best', 'excellent', 'good', 'theory']);

interface Ctx {
  tree: MoveTree;
  review: GameReview | null;
  notation: Notation;
  newIds: ReadonlySet<string> | undefined;
  current: ReadonlySignal<string>;
  select: (id: string) => void;
  numbering: Numbering;
  openMenu: ((id: string, x: number, y: number) => void) | null;
}

/** The annotator's words, commands left out; nothing when a comment holds only commands. */
function Comment({ comments, id }: { comments: string[] | undefined; id: string }) {
  if (!comments?.length) return null;
  const text = readComments(comments).text;
  if (!text) return null;
  return (
    <span
      key={`c${id}`}
      class="mx-1 inline text-xs leading-5 whitespace-normal text-zinc-400"
      data-comment
    >
      {text}
    </span>
  );
}

/** Opens the move's menu on a right click, or on a press held half a second. */
function menuHandlers(ctx: Ctx, id: string) {
  const open = ctx.openMenu;
  if (!open) return {};
  let timer: ReturnType<typeof setTimeout> | undefined;
  const cancel = () => clearTimeout(timer);
  return {
    onContextMenu: (e: MouseEvent) => {
      e.preventDefault();
      open(id, e.clientX, e.clientY);
    },
    onPointerDown: (e: PointerEvent) => {
      if (e.pointerType === 'mouse') return;
      cancel();
      timer = setTimeout(() => open(id, e.clientX, e.clientY), 500);
    },
    onPointerUp: cancel,
    onPointerLeave: cancel,
    onPointerCancel: cancel,
  };
}

function MoveButton({ node, ctx, dot }: { node: MoveNode; ctx: Ctx; dot: boolean }) {
  // Only the buttons whose state flips draw again when the current move changes.
  const current = useComputed(() => ctx.current.value === node.id).value;
  let dotColour: string | null = null;
  let glyph = '';
  if (dot && ctx.review) {
    const entry = ctx.review.plies[node.ply - 1];
    if (entry && entry.fenAfter === node.fen && !QUIET.has(entry.classification)) {
      const style = styleFor(entry.classification);
      dotColour = style.dot;
      glyph = style.glyph;
    }
  }
  return (
    <button
      type="button"
      data-node={node.id}
      data-current={current ? '' : undefined}
      onClick={() => ctx.select(node.id)}
      {...menuHandlers(ctx, node.id)}
      class={`inline-flex items-center gap-1 rounded px-1 hover:bg-zinc-800 ${
        current ? 'font-bold text-amber-400' : 'text-zinc-200'
      }`}
    >
      {dotColour && (
        <span class="h-2 w-2 rounded-full" style={{ background: dotColour }} aria-hidden />
      )}
      {displaySan(node.san ?? '', ctx.notation)}
      {(node.nags ?? []).map((nag) => {
        const mark = nagGlyph(nag);
        return mark ? (
          <span key={nag} class="text-sky-300" data-nag={nag}>
            {mark}
          </span>
        ) : null;
      })}
      {glyph && (
        <span class="font-bold" style={{ color: dotColour ?? undefined }} data-glyph>
          {glyph}
        </span>
      )}
      {ctx.newIds?.has(node.id) && (
        <span
          class="rounded bg-sky-500/20 px-1 text-[10px] font-normal leading-4 text-sky-300"
          data-new
        >
          nouveau
        </span>
      )}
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
    out.push(...moveItems(m, forced, ctx, true));
    for (const id of altIds) {
      const a = ctx.tree.getNode(id);
      if (!a) continue;
      out.push(
        <div key={`v${a.id}`} class="my-0.5 ml-3 border-l-2 border-sky-500/60 pl-2">
          {moveItems(a, false, ctx, false, false)}
          {continuation(a, (a.comments?.length ?? 0) > 0, ctx)}
        </div>,
      );
    }
    forced = altIds.length > 0 || (m.comments?.length ?? 0) > 0;
    node = m;
  }
}

/** A move as listed (a variation's first move without its number): comment before it, number, the move with its marks, comment after it. */
function moveItems(
  m: MoveNode,
  forced: boolean,
  ctx: Ctx,
  dot: boolean,
  numbered = true,
): ComponentChildren[] {
  const out: ComponentChildren[] = [];
  if (m.startComments?.length) {
    out.push(<Comment key={`s${m.id}`} comments={m.startComments} id={`s${m.id}`} />, ' ');
  }
  const { n, white } = moveNumber(m.ply, ctx.numbering);
  // A variation's first move goes unnumbered: its block shows where it branches off.
  if ((numbered && (white || forced)) || m.startComments?.length) {
    out.push(
      <span key={`n${m.id}`} class="text-zinc-500">
        {white ? `${n}.` : `${n}...`}
      </span>,
      ' ',
    );
  }
  out.push(<MoveButton key={m.id} node={m} ctx={ctx} dot={dot} />, ' ');
  if (m.comments?.length)
    out.push(<Comment key={`c${m.id}`} comments={m.comments} id={m.id} />, ' ');
  return out;
}

/** The drawn moves; drawn again only when the tree's shape, the review or the notation change. */
class Moves extends Component<{ shape: unknown; items: ComponentChildren[] }> {
  override shouldComponentUpdate(next: { shape: unknown }) {
    return next.shape !== this.props.shape;
  }
  override render() {
    return this.props.items;
  }
}

/** Brings the current move into the scrolling box's view, without forcing a layout. */
function useKeepInView(box: { current: HTMLDivElement | null }, currentId: string) {
  const observer = useRef<IntersectionObserver | null>(null);
  useEffect(() => () => observer.current?.disconnect(), []);
  useEffect(() => {
    const el = box.current;
    const cur = el?.querySelector<HTMLElement>(`[data-node="${currentId}"]`);
    if (!el || !cur || typeof IntersectionObserver === 'undefined') return;
    observer.current?.disconnect();
    observer.current = new IntersectionObserver(
      ([entry]) => {
        observer.current?.disconnect();
        const view = entry.rootBounds;
        if (!view || entry.intersectionRatio >= 1) return;
        const r = entry.boundingClientRect;
        if (r.top < view.top) el.scrollTop -= view.top - r.top;
        else if (r.bottom > view.bottom) el.scrollTop += r.bottom - view.bottom;
      },
      { root: el, threshold: 1 },
    );
    observer.current.observe(cur);
  }, [currentId]);
}

/** The analysis tree with its variations, move numbers and review dots. */
export function MoveTreeView(props: MoveTreeViewProps) {
  const box = useRef<HTMLDivElement>(null);
  const current = useSignal(props.currentId);
  current.value = props.currentId;
  const onSelect = useRef(props.onSelect);
  onSelect.current = props.onSelect;
  const { tree, review, notation, newIds } = props;
  // Nodes are only ever added: their count tells a change of shape from a move along it.
  const size = tree.nodes.size;
  const revision = tree.revision;
  const menu = useSignal<{ id: string; x: number; y: number } | null>(null);
  const onEdit = useRef(props.onEdit);
  onEdit.current = props.onEdit;
  const editable = props.onEdit !== undefined;
  const shape = useMemo(() => ({}), [tree, size, revision, review, notation, editable, newIds]);
  const items = useMemo(() => {
    const ctx: Ctx = {
      tree,
      review,
      notation,
      newIds,
      current,
      select: (id) => onSelect.current(id),
      numbering: numberingOf(tree.root.fen),
      openMenu: editable ? (id, x, y) => (menu.value = { id, x, y }) : null,
    };
    const head = tree.root.comments?.length
      ? [<Comment key="game" comments={tree.root.comments} id="game" />]
      : [];
    return [...head, ' ', ...continuation(tree.root, true, ctx)];
  }, [shape]);
  useKeepInView(box, props.currentId);
  return (
    <div
      ref={box}
      class="relative max-h-56 overflow-y-auto rounded-lg bg-zinc-950/40 p-2 text-sm leading-7"
      style={{ contain: 'content' }}
      data-testid="move-tree"
    >
      {items.length > 0 ? (
        <Moves shape={shape} items={items} />
      ) : (
        <span class="text-zinc-500">Aucun coup pour l'instant.</span>
      )}
      {menu.value && (
        <MoveMenu
          node={tree.getNode(menu.value.id) ?? null}
          x={menu.value.x}
          y={menu.value.y}
          onClose={() => (menu.value = null)}
          onEdit={(edit) => {
            const id = menu.value?.id;
            menu.value = null;
            if (id !== undefined) onEdit.current?.(id, edit);
          }}
        />
      )}
    </div>
  );
}
