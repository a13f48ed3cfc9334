export type Side = 'white' | 'black';

/** 12 px disc standing for a colour. */
export function SideDot({ side, class: cls }: { side: Side; class?: string }) {
  const look = side === 'white' ? 'bg-white border-zinc-300' : 'bg-zinc-950 border-zinc-500';
  return (
    <span
      aria-hidden="true"
      data-side={side}
      class={`inline-block h-3 w-3 shrink-0 rounded-full border ${look} ${cls ?? ''}`}
    />
  );
}
