import { CLASSIFICATIONS, CLASSIFICATION_STYLES } from '../chess/classify';
import type { ReviewSummary } from '../chess/review';
import { summaryKey } from '../chess/reviewCompose';
import type { Side } from '../chess/side';
import { SideDot } from '../ui/SideDot';
import { frenchNumber, PERCENT_SIGN } from '../common/percentText';

// A row for each class, so a side's rows add up to its moves. A review from an older server
// may lack a count: it reads 0.
const ROWS = CLASSIFICATIONS.map((c) => ({ style: CLASSIFICATION_STYLES[c], key: summaryKey(c) }));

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
        {ROWS.map(({ style, key }) => (
          <li key={key} class="flex items-center gap-2" data-row={key}>
            <span
              class="h-2 w-2 shrink-0 rounded-full"
              style={{ background: style.dot }}
              aria-hidden
            />
            <span class="flex-1">
              {style.plural}
              {style.glyph && <span class="ml-1 text-zinc-500">{style.glyph}</span>}
            </span>
            <span class="font-semibold text-zinc-200">{summary[key] ?? 0}</span>
          </li>
        ))}
      </ul>
    </div>
  );
}
