// The interactive board: chessground kept in step with its inputs, plus themes and promotion.
import 'chessground/assets/chessground.base.css';
import 'chessground/assets/chessground.brown.css';
import 'chessground/assets/chessground.cburnett.css';
import './board.css';
import { Chessground } from 'chessground';
import type { Api } from 'chessground/api';
import type { Config } from 'chessground/config';
import type { Key } from 'chessground/types';
import { memo } from 'preact/compat';
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { widgetAnimation } from './animation';
import { PromotionPicker } from './PromotionPicker';
import { isPromotionMove, pieceColorAt, type PromotionPiece } from './promotion';
import {
  destsSignature,
  resolveMovable,
  shapesSignature,
  toDests,
  toDrawShapes,
  type BoardShape,
  type MovableColor,
  type Side,
} from './shapes';
import { boardThemeById } from './themes';

export type { BoardShape, MovableColor } from './shapes';

const NO_SHAPES: readonly BoardShape[] = [];

export interface BoardViewProps {
  fen: string;
  turnColor: Side;
  movableColor?: MovableColor;
  orientation: Side;
  dests: ReadonlyMap<string, readonly string[]>;
  lastMove?: readonly [string, string];
  isCheck: boolean;
  theme: string;
  coordinates: boolean;
  showDests: boolean;
  highlightLastMove: boolean;
  animationMs: number;
  autoQueen: boolean;
  autoShapes?: readonly BoardShape[];
  onMove: (uci: string) => void;
  /** A new value redraws the given position, dropping a move drawn but not taken. */
  syncKey?: number;
}

interface Pending {
  orig: string;
  dest: string;
  color: Side;
}

/** Everything `set` carries on a change of position or of the move options. */
function positionConfig(p: BoardViewProps): Config {
  return {
    fen: p.fen,
    orientation: p.orientation,
    turnColor: p.turnColor,
    check: p.isCheck,
    lastMove: p.lastMove ? ([...p.lastMove] as Key[]) : undefined,
    highlight: { lastMove: p.highlightLastMove, check: true },
    animation: widgetAnimation(p.animationMs),
    movable: {
      free: false,
      color: resolveMovable(p.movableColor ?? 'both', p.turnColor),
      dests: toDests(p.dests),
      showDests: p.showDests,
    },
  };
}

function BoardViewImpl(props: BoardViewProps) {
  const { autoShapes = NO_SHAPES } = props;
  const host = useRef<HTMLDivElement>(null);
  const api = useRef<Api | null>(null);
  // The widget's move event reads the newest inputs, not those of its creation.
  const latest = useRef(props);
  latest.current = props;
  const [pending, setPending] = useState<Pending | null>(null);

  // Built before the first paint: the board never shows without its pieces.
  useLayoutEffect(() => {
    const el = host.current;
    if (!el) return;
    const p = latest.current;
    const cg = Chessground(el, {
      ...positionConfig(p),
      coordinates: p.coordinates,
      draggable: { enabled: true, distance: 2, autoDistance: true, showGhost: true },
      selectable: { enabled: true },
      premovable: { enabled: false },
      drawable: {
        enabled: true,
        visible: true,
        autoShapes: toDrawShapes(p.autoShapes ?? NO_SHAPES),
      },
      movable: {
        ...positionConfig(p).movable,
        events: {
          after: (orig, dest) => {
            const now = latest.current;
            if (!isPromotionMove(now.fen, orig, dest)) now.onMove(orig + dest);
            else if (now.autoQueen) now.onMove(`${orig}${dest}q`);
            else setPending({ orig, dest, color: pieceColorAt(now.fen, orig) ?? now.turnColor });
          },
        },
      },
    });
    api.current = cg;

    // Measure again on every press: the board may have moved since the widget last looked.
    const forgetBounds = () => cg.state.dom.bounds.clear();
    const noNativeDrag = (e: Event) => e.preventDefault();
    el.addEventListener('mousedown', forgetBounds, { capture: true });
    el.addEventListener('touchstart', forgetBounds, { capture: true, passive: true });
    el.addEventListener('dragstart', noNativeDrag);
    const redraw = () => cg.redrawAll();
    const frame = requestAnimationFrame(redraw);
    window.addEventListener('resize', redraw);
    return () => {
      cancelAnimationFrame(frame);
      window.removeEventListener('resize', redraw);
      el.removeEventListener('mousedown', forgetBounds, { capture: true });
      el.removeEventListener('touchstart', forgetBounds, { capture: true });
      el.removeEventListener('dragstart', noNativeDrag);
      cg.destroy();
      api.current = null;
    };
  }, []);

  const movable = resolveMovable(props.movableColor ?? 'both', props.turnColor);
  const lastMoveKey = props.lastMove ? props.lastMove.join('') : '';
  const destsKey = destsSignature(props.dests);
  const created = useRef(false);
  useEffect(() => {
    // The widget was just built with these very inputs.
    if (!created.current) {
      created.current = true;
      return;
    }
    api.current?.set(positionConfig(latest.current));
  }, [
    props.fen,
    props.orientation,
    props.turnColor,
    movable,
    props.isCheck,
    lastMoveKey,
    destsKey,
    props.showDests,
    props.highlightLastMove,
    props.animationMs,
    props.syncKey,
  ]);

  const shapesKey = shapesSignature(autoShapes);
  const shapesShown = useRef(shapesKey);
  useEffect(() => {
    if (shapesShown.current === shapesKey) return;
    shapesShown.current = shapesKey;
    api.current?.setAutoShapes(toDrawShapes(latest.current.autoShapes ?? NO_SHAPES));
  }, [shapesKey]);

  const cancelPromotion = () => {
    setPending(null);
    const p = latest.current;
    // Puts the pawn back where the position has it.
    api.current?.set({
      fen: p.fen,
      turnColor: p.turnColor,
      lastMove: p.lastMove ? ([...p.lastMove] as Key[]) : undefined,
      movable: {
        color: resolveMovable(p.movableColor ?? 'both', p.turnColor),
        dests: toDests(p.dests),
      },
    });
  };

  const choosePromotion = (piece: PromotionPiece) => {
    if (!pending) return;
    setPending(null);
    latest.current.onMove(`${pending.orig}${pending.dest}${piece}`);
  };

  const theme = boardThemeById(props.theme);
  return (
    <div
      class="pf-board"
      style={{ '--pf-light': theme.light, '--pf-dark': theme.dark } as Record<string, string>}
    >
      <div ref={host} class="pf-board-widget" />
      {pending && (
        <PromotionPicker
          color={pending.color}
          onChoose={choosePromotion}
          onCancel={cancelPromotion}
        />
      )}
    </div>
  );
}

/** Re-renders only when an input changes; keyed by the screen on `coordinates`. */
export const BoardView = memo(BoardViewImpl);
