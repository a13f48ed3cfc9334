import { evalBarLook } from './evalBarLook';

export interface EvalBarProps {
  evalCpWhite: number;
  mateWhite: number | null;
  winPercentWhite: number;
  orientation: 'white' | 'black';
}

/** Vertical bar beside the board; White's part grows from White's side of the board. */
export function EvalBar(props: EvalBarProps) {
  const look = evalBarLook(props, props.orientation);
  const whiteOnTop = props.orientation === 'black';
  const topShare = whiteOnTop ? look.whiteShare : 100 - look.whiteShare;
  return (
    <div
      class="relative flex w-8 shrink-0 flex-col self-stretch overflow-hidden rounded-md ring-1 ring-white/10"
      title={look.title}
      data-testid="eval-bar"
      data-white-share={look.whiteShare}
    >
      <div class={`${whiteOnTop ? 'bg-zinc-800' : 'bg-zinc-100'} absolute inset-0`} />
      {/* The top part is scaled, not resized: the change animates without a layout per frame. */}
      <div
        class={`${whiteOnTop ? 'bg-zinc-100' : 'bg-zinc-800'} absolute inset-0 origin-top transition-transform duration-500 ease-out will-change-transform`}
        style={{ transform: `scaleY(${topShare / 100})` }}
        data-testid="eval-bar-top"
      />
      {/* Scores past ±99.9 ("+152.3") take a smaller type to stay inside the bar. */}
      <span
        data-testid="eval-label"
        class={`absolute inset-x-0 text-center leading-none font-bold tracking-tighter whitespace-nowrap ${
          look.label.length > 5 ? 'text-[8px]' : 'text-[10px]'
        } ${
          look.labelAtBottom ? 'bottom-1' : 'top-1'
        } ${look.labelOnLight ? 'text-zinc-900' : 'text-zinc-100'}`}
      >
        {look.label}
      </span>
    </div>
  );
}
