import { Library, RotateCcw, Sparkles, Square } from 'lucide-preact';
import type { LibraryProgress } from './libraryDiagnosisController';
import { LIBRARY_COUNT_CHOICES, SOURCE_FILTERS, type SourceFilter } from './libraryGames';
import { Button } from '../ui/Button';
import { Card } from '../ui/Card';
import { Select } from '../ui/Select';

export interface LibraryDiagnosisCardProps {
  source: SourceFilter;
  gameCount: number;
  running: boolean;
  stopping: boolean;
  progress: LibraryProgress | null;
  error: string | null;
  onSource: (source: SourceFilter) => void;
  onGameCount: (count: number) => void;
  onRun: (again: boolean) => void;
  onStop: () => void;
}

const COUNT_OPTIONS = LIBRARY_COUNT_CHOICES.map((n) => ({
  value: n,
  label: `${n} dernières parties`,
}));

export function libraryProgressText(p: LibraryProgress): string {
  return `Parties analysées : ${p.done} / ${p.total}`;
}

/** The player's own games: which ones, how many, and the run with its progress. */
export function LibraryDiagnosisCard(props: LibraryDiagnosisCardProps) {
  const { running, progress } = props;
  return (
    <Card class="flex flex-col gap-4" data-testid="library-diagnosis">
      <h2 class="flex items-center gap-2 text-base font-bold text-zinc-100">
        <Library size={20} class="text-emerald-400" aria-hidden />
        Diagnostic de tes parties de la bibliothèque
      </h2>
      <p class="text-sm text-zinc-400">
        Stockfish passe en revue tes dernières parties terminées, comme « Lancer le bilan de la
        partie ». Les parties déjà passées en revue ne sont pas recalculées.
      </p>
      <div class="grid gap-2 sm:grid-cols-2">
        <Select
          value={props.source}
          options={SOURCE_FILTERS}
          onChange={props.onSource}
          disabled={running}
          aria-label="Source des parties"
        />
        <Select
          value={props.gameCount}
          options={COUNT_OPTIONS}
          onChange={props.onGameCount}
          disabled={running}
          aria-label="Nombre de parties à analyser"
        />
      </div>
      <div class="flex flex-wrap gap-2">
        <Button
          kind="primary"
          disabled={running}
          onClick={() => props.onRun(false)}
          icon={<Sparkles size={16} aria-hidden />}
        >
          Lancer le Diagnostic ({props.gameCount} parties)
        </Button>
        <Button
          disabled={running}
          onClick={() => props.onRun(true)}
          icon={<RotateCcw size={16} aria-hidden />}
        >
          Tout revoir
        </Button>
        {running && (
          <Button
            kind="danger"
            disabled={props.stopping}
            onClick={props.onStop}
            icon={<Square size={16} aria-hidden />}
          >
            {props.stopping ? 'Arrêt après cette partie...' : 'Arrêter'}
          </Button>
        )}
      </div>
      {running && progress && (
        <div class="flex flex-col gap-1" role="status" data-testid="library-progress">
          <div class="h-1.5 overflow-hidden rounded-full bg-zinc-800">
            <div
              class="h-full rounded-full bg-amber-500 transition-[width]"
              style={{ width: `${progress.total ? (progress.done / progress.total) * 100 : 0}%` }}
            />
          </div>
          <span class="text-xs text-zinc-400">{libraryProgressText(progress)}</span>
        </div>
      )}
      {props.error && (
        <div
          class="rounded-xl border border-red-500/40 bg-red-500/10 px-3 py-2 text-sm text-red-300"
          role="alert"
        >
          {props.error}
        </div>
      )}
    </Card>
  );
}
