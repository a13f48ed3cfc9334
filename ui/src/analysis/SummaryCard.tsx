import { CLASSIFICATION_STYLES } from '../chess/classify';
import type { ReviewSummary } from '../chess/review';
import type { Side } from '../chess/side';
import { SideDot } from '../ui/SideDot';
import { frenchNumber, PERCENT_SIGN } from '../ui/percentText';

const ROWS = [
  ['Excellents', 'best'],
  ['Imprécisions', 'inaccuracy'],
  ['Erreurs', 'mistake'],
  ['Grosses erreurs', 'blunder'],
] as const;

/** One side's accuracy and counts in the "Bilan" tab. */
export function SummaryCard({
  side,
  name,
  summary,
}: {
  side: Side;
  name: string;
  summary: ReviewSummary;
}) {
  return (
    <div
      class="min-w-0 flex-1 rounded-xl border border-white/10 bg-zinc-950/40 p-3"
      data-testid={`summary-${side}`}
    >
      <div class="flex min-w-0 items-center gap-2">
        <SideDot side={side} />
        <span class="truncate text-sm font-semibold text-zinc-200">{name}</span>
      </div>
      <div class="mt-2">
        <span class="text-3xl font-black text-zinc-50">{frenchNumber(summary.accuracy)}</span>
        <span class="text-xl font-bold text-zinc-300">{PERCENT_SIGN}</span>{' '}
        <span class="text-xs text-zinc-500">de précision</span>
      </div>
      <ul class="mt-2 space-y-1 text-xs text-zinc-400">
        {ROWS.map(([label, key]) => (
          <li key={key} class="flex items-center gap-2">
            <span
              class="h-2 w-2 shrink-0 rounded-full"
              style={{ background: CLASSIFICATION_STYLES[key].dot }}
              aria-hidden
            />
            <span class="flex-1">{label}</span>
            <span class="font-semibold text-zinc-200">{summary[key]}</span>
          </li>
        ))}
      </ul>
    </div>
  );
}
