import { FlaskConical } from 'lucide-preact';
import type { EngineLine } from '../chess/engine';
import {
  describeEval,
  describeMove,
  displaySan,
  evalNumber,
  type Notation,
} from '../chess/notation';
import { Button } from '../ui/Button';
import { INPUT_CLASS } from '../ui/inputStyle';

export interface EngineTabProps {
  /** The live analysis's lines for the shown FEN; empty while missing or stale. */
  lines: readonly EngineLine[];
  fen: string;
  notation: Notation;
  pasted: string;
  onPaste: (text: string) => void;
  onAnalyse: (text: string) => void;
}

/** The engine's ranked lines for the shown position, and the field to paste a game. */
export function EngineTab(p: EngineTabProps) {
  const submit = () => {
    if (p.pasted.trim() !== '') p.onAnalyse(p.pasted);
  };
  return (
    <div class="flex flex-col gap-2" data-testid="engine-tab">
      {p.lines.map((line) => (
        <div
          key={line.multipv}
          class="rounded-xl border border-white/10 bg-zinc-950/40 px-3 py-2"
          data-testid="engine-line"
        >
          <p class="flex items-baseline gap-2 text-sm font-semibold text-zinc-100">
            <span class="min-w-[3.5rem] font-mono text-amber-300" data-testid="line-eval">
              {evalNumber(line.evalCpWhite, line.mateWhite)}
            </span>
            <span class="flex-1">{describeMove(p.fen, line.bestUci)}</span>
            {line.depth !== undefined && (
              <span class="text-xs font-normal text-zinc-500">prof. {line.depth}</span>
            )}
          </p>
          <p class="truncate text-xs text-zinc-500">
            {describeEval(line.evalCpWhite, line.mateWhite)} ·{' '}
            {line.pvSan.map((san) => displaySan(san, p.notation)).join(' ')}
          </p>
        </div>
      ))}
      <div class="mt-1 flex items-start gap-2">
        {/* Several lines: a pasted PGN keeps its line breaks (tags one per line). */}
        <textarea
          value={p.pasted}
          onInput={(e) => p.onPaste(e.currentTarget.value)}
          placeholder="Coller un PGN"
          aria-label="Coller un PGN"
          rows={2}
          spellcheck={false}
          class={`${INPUT_CLASS} min-h-10 resize-y font-mono text-xs`}
          onKeyDown={(e) => {
            if (e.key === 'Enter' && (e.ctrlKey || e.metaKey)) {
              e.preventDefault();
              submit();
            }
          }}
        />
        <Button kind="primary" icon={<FlaskConical size={16} aria-hidden />} onClick={submit}>
          Analyser
        </Button>
      </div>
    </div>
  );
}
