import { Eye, EyeOff, FlaskConical, Play } from 'lucide-preact';
import { styleFor } from '../chess/classify';
import type { ReviewPly } from '../chess/review';
import { Button } from '../ui/Button';
import { SideDot } from '../ui/SideDot';
import type { ReviewCount } from './analysisController';
import { moveNumberOf } from './reviewRules';

export const LOADING_TEXT = 'Analyse de tous les coups en cours...';

export interface VerdictCardProps {
  loading: boolean;
  progress: ReviewCount | null;
  /** The deep pass refining the shown verdicts. */
  deepProgress?: ReviewCount | null;
  entry: ReviewPly | null;
  previewing: boolean;
  freeText: string;
  /** "Lancer le bilan de la partie" is offered (moves, no review). */
  canReview: boolean;
  error: string | null;
  onReview: () => void;
  onPreview: () => void;
  onTryBetter: () => void;
}

function Progress({
  progress,
  label = 'Positions analysées',
  testId = 'review-progress',
}: {
  progress: ReviewCount | null;
  label?: string;
  testId?: string;
}) {
  if (!progress || progress.total === 0) return null;
  const pct = Math.round((progress.done / progress.total) * 100);
  return (
    <div class="mt-2" data-testid={testId}>
      <div
        class="h-1.5 overflow-hidden rounded-full bg-zinc-800"
        role="progressbar"
        aria-valuemin={0}
        aria-valuemax={progress.total}
        aria-valuenow={progress.done}
      >
        <div class="h-full bg-amber-500 transition-[width]" style={{ width: `${pct}%` }} />
      </div>
      <p class="mt-1 text-xs text-zinc-400">
        {label} : {progress.done} / {progress.total}
      </p>
    </div>
  );
}

/** The verdict of the shown move, or what the panel says without one. */
export function VerdictCard(p: VerdictCardProps) {
  const style = p.entry && !p.loading ? styleFor(p.entry.classification) : null;
  return (
    <div
      class="rounded-2xl border p-4"
      style={
        style
          ? { borderColor: style.border, background: style.background }
          : { borderColor: 'rgba(255,255,255,0.1)', background: 'rgba(24,24,27,0.8)' }
      }
      data-testid="verdict-card"
      data-style={style?.key}
    >
      {p.loading ? (
        <>
          <p class="animate-pulse text-sm font-semibold text-amber-400">{LOADING_TEXT}</p>
          <Progress progress={p.progress} />
        </>
      ) : p.entry && style ? (
        <Verdict {...p} entry={p.entry} label={style.label} glyph={style.glyph} dot={style.dot} />
      ) : (
        <>
          <p class="text-sm text-zinc-300" data-testid="free-text">
            {p.freeText}
          </p>
          {p.canReview && (
            <Button
              kind="primary"
              class="mt-3 w-full"
              icon={<FlaskConical size={16} aria-hidden />}
              onClick={p.onReview}
            >
              Lancer le bilan de la partie
            </Button>
          )}
        </>
      )}
      {!p.loading && p.deepProgress && (
        <Progress progress={p.deepProgress} label="Analyse approfondie" testId="deep-progress" />
      )}
      {p.error && (
        <p class="mt-2 text-sm text-red-400" role="alert">
          {p.error}
        </p>
      )}
    </div>
  );
}

function Verdict({
  entry,
  label,
  glyph,
  dot,
  previewing,
  onPreview,
  onTryBetter,
}: VerdictCardProps & { entry: ReviewPly; label: string; glyph: string; dot: string }) {
  return (
    <div>
      <div class="flex items-center justify-between gap-2 text-sm">
        <span class="flex items-center gap-2 font-bold" style={{ color: dot }}>
          <span class="h-2.5 w-2.5 rounded-full" style={{ background: dot }} aria-hidden />
          {label}
          {glyph && <span data-testid="verdict-glyph">{glyph}</span>}
        </span>
        <span class="flex items-center gap-1 text-xs text-zinc-400">
          <SideDot side={entry.mover} />
          {`coup ${moveNumberOf(entry.ply)}`}
        </span>
      </div>
      <p class="mt-2 text-lg font-bold text-zinc-50">{entry.playedText}</p>
      <p class="mt-1 text-sm text-zinc-300">{entry.commentFr}</p>
      {entry.uci !== entry.bestUci && (
        <div class="mt-3 flex flex-wrap gap-2">
          <Button
            kind="primary"
            icon={previewing ? <EyeOff size={16} aria-hidden /> : <Eye size={16} aria-hidden />}
            onClick={onPreview}
          >
            {previewing ? 'Revenir au coup joué' : 'Montrer le meilleur coup'}
          </Button>
          {previewing && (
            <Button icon={<Play size={16} aria-hidden />} onClick={onTryBetter}>
              Essayer ce coup
            </Button>
          )}
        </div>
      )}
      {previewing && entry.uci !== entry.bestUci && (
        <p class="mt-2 text-xs text-zinc-400">
          Flèche rouge : le coup joué. Flèche verte : le meilleur coup.
        </p>
      )}
    </div>
  );
}
