import type { TargetedMouseEvent } from 'preact';
import type { ReviewPly } from '../chess/review';
import { evalGraphGeometry, GRAPH_HEIGHT, GRAPH_WIDTH } from './evalGraphGeometry';
import { graphPly, moveNumberOf } from './reviewRules';

export interface EvalGraphProps {
  plies: readonly ReviewPly[];
  currentPly: number;
  onPly: (ply: number) => void;
}

/** White's winning chance through the reviewed game; a click goes to the nearest ply. */
export function EvalGraph({ plies, currentPly, onPly }: EvalGraphProps) {
  if (plies.length === 0) return null;
  const g = evalGraphGeometry(plies, currentPly);
  const onClick = (e: TargetedMouseEvent<SVGSVGElement>) => {
    const box = e.currentTarget.getBoundingClientRect();
    if (box.width > 0) onPly(graphPly((e.clientX - box.left) / box.width, plies.length));
  };
  return (
    <div data-testid="eval-graph">
      <div class="mb-1 flex justify-between text-xs text-zinc-500">
        <span>Clique sur la courbe pour aller à un moment</span>
        <span class="font-semibold text-zinc-300">Coup {moveNumberOf(currentPly)}</span>
      </div>
      <svg
        viewBox={`0 0 ${GRAPH_WIDTH} ${GRAPH_HEIGHT}`}
        class="block h-auto w-full cursor-pointer rounded-lg bg-zinc-950/60"
        onClick={onClick}
        role="img"
        aria-label="Courbe d'évaluation"
      >
        <line
          x1="0"
          y1={GRAPH_HEIGHT / 2}
          x2={GRAPH_WIDTH}
          y2={GRAPH_HEIGHT / 2}
          stroke="white"
          stroke-opacity="0.15"
          stroke-dasharray="3 3"
        />
        <path d={g.area} fill="#d4d4d8" fill-opacity="0.22" />
        <polyline points={g.line} fill="none" stroke="#f59e0b" stroke-width="2" />
        {g.blunders.map((p) => (
          <circle
            key={p.x}
            cx={p.x}
            cy={p.y}
            r="3.5"
            fill="#ef4444"
            stroke="#18181b"
            stroke-width="1"
            data-blunder
          />
        ))}
        <line
          x1={g.cursorX}
          y1="0"
          x2={g.cursorX}
          y2={GRAPH_HEIGHT}
          stroke="#f59e0b"
          stroke-width="1.8"
          data-cursor
        />
      </svg>
    </div>
  );
}
