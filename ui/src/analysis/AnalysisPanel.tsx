import { FolderOpen } from 'lucide-preact';
import type { ComponentChildren } from 'preact';
import { useRef, useState } from 'preact/hooks';
import type { GameReview, ReviewPly } from '../chess/review';
import { Button } from '../ui/Button';
import { Card } from '../ui/Card';
import type { ReviewCount } from './analysisController';
import { EvalGraph } from './EvalGraph';
import { NavigationRow } from './NavigationRow';
import { SummaryCard } from './SummaryCard';
import { VerdictCard } from './VerdictCard';

export type AnalysisTab = 'summary' | 'moves' | 'explorer' | 'coach' | 'engine';

const TABS: readonly [AnalysisTab, string][] = [
  ['summary', 'Bilan'],
  ['moves', 'Coups'],
  ['explorer', 'Explorateur'],
  ['coach', 'Coach'],
  ['engine', 'Moteur'],
];

export interface AnalysisPanelProps {
  review: GameReview | null;
  loading: boolean;
  progress: ReviewCount | null;
  deepProgress?: ReviewCount | null;
  error: string | null;
  hasMoves: boolean;
  /** The navigation row sits in the panel (wide window); otherwise it is under the board. */
  navInPanel: boolean;
  /** The players of the loaded game, when known. */
  players: { white: string; black: string } | null;
  /** The tree has moves and no review: "Lancer le bilan de la partie" is offered. */
  canReview: boolean;
  currentPly: number;
  atStart: boolean;
  atEnd: boolean;
  entry: ReviewPly | null;
  freeText: string;
  previewing: boolean;
  onImport: (file: File) => void;
  /** The entry card's paste field. */
  pasteField: ComponentChildren;
  onReview: () => void;
  onStart: () => void;
  onBack: () => void;
  onForward: () => void;
  onEnd: () => void;
  onPly: (ply: number) => void;
  onNextMistake: () => void;
  onPreview: () => void;
  onTryBetter: () => void;
  movesTab: ComponentChildren;
  coachTab: ComponentChildren;
  engineTab: ComponentChildren;
  /** The player's own games at the board's position; also shown beside an empty board. */
  explorerTab?: ComponentChildren;
}

/** The hidden ".pgn,.txt" chooser; cleared after each choice so the same file can come again. */
export function PgnChooser({
  onFile,
  children,
}: {
  onFile: (file: File) => void;
  children: (open: () => void) => ComponentChildren;
}) {
  const input = useRef<HTMLInputElement>(null);
  return (
    <>
      <input
        ref={input}
        type="file"
        accept=".pgn,.txt"
        class="hidden"
        data-testid="analysis-pgn-chooser"
        onChange={(e) => {
          const el = e.currentTarget;
          const file = el.files?.[0];
          el.value = '';
          if (file) onFile(file);
        }}
      />
      {children(() => input.current?.click())}
    </>
  );
}

function EntryCard({
  error,
  onImport,
  pasteField,
}: {
  error: string | null;
  onImport: (f: File) => void;
  pasteField: ComponentChildren;
}) {
  return (
    <Card class="flex flex-col gap-3" data-testid="analysis-entry">
      <h2 class="text-lg font-bold text-zinc-100">Que veux-tu analyser ?</h2>
      <PgnChooser onFile={onImport}>
        {(open) => (
          <Button
            kind="primary"
            class="w-full"
            icon={<FolderOpen size={16} aria-hidden />}
            onClick={open}
          >
            Ouvrir un fichier .pgn
          </Button>
        )}
      </PgnChooser>
      {pasteField}
      <p class="text-sm text-zinc-400">
        Ou déplace directement les pièces sur l'échiquier pour explorer une position. Tes parties
        jouées se trouvent dans l'onglet « Mes parties ».
      </p>
      {error && (
        <p class="text-sm text-red-400" role="alert">
          {error}
        </p>
      )}
    </Card>
  );
}

function SummaryTab({
  review,
  players,
}: {
  review: GameReview | null;
  players: { white: string; black: string } | null;
}) {
  if (!review)
    return (
      <p class="text-sm text-zinc-400">Lance le bilan pour voir la précision de chaque joueur.</p>
    );
  return (
    <div class="flex gap-3">
      <SummaryCard
        side="white"
        name={players?.white || review.headers.white}
        summary={review.whiteSummary}
      />
      <SummaryCard
        side="black"
        name={players?.black || review.headers.black}
        summary={review.blackSummary}
      />
    </div>
  );
}

/** The analysis board's side panel, top to bottom. */
export function AnalysisPanel(p: AnalysisPanelProps) {
  const [tab, setTab] = useState<AnalysisTab>('summary');
  if (!p.hasMoves && !p.loading)
    return (
      <div class="flex flex-col gap-4">
        <EntryCard error={p.error} onImport={p.onImport} pasteField={p.pasteField} />
        {p.explorerTab && (
          // A move played from here keeps the explorer in view once the full panel shows.
          <Card class="flex flex-col gap-3 !p-4" onClickCapture={() => setTab('explorer')}>
            <h2 class="text-sm font-bold text-zinc-100">Explorateur</h2>
            {p.explorerTab}
          </Card>
        )}
      </div>
    );
  const plies = p.review?.plies ?? [];
  return (
    <div class="flex flex-col gap-4" data-testid="analysis-panel">
      <VerdictCard
        loading={p.loading}
        progress={p.progress}
        deepProgress={p.deepProgress}
        entry={p.entry}
        previewing={p.previewing}
        freeText={p.freeText}
        canReview={p.canReview}
        error={p.error}
        onReview={p.onReview}
        onPreview={p.onPreview}
        onTryBetter={p.onTryBetter}
      />
      {p.navInPanel && (
        <NavigationRow
          atStart={p.atStart}
          atEnd={p.atEnd}
          hasReview={p.review !== null}
          onStart={p.onStart}
          onBack={p.onBack}
          onForward={p.onForward}
          onEnd={p.onEnd}
          onNextMistake={p.onNextMistake}
        />
      )}
      {plies.length > 0 && <EvalGraph plies={plies} currentPly={p.currentPly} onPly={p.onPly} />}
      <Card class="flex flex-col gap-3 !p-4">
        <div class="flex gap-1" role="tablist">
          {TABS.filter(([id]) => id !== 'explorer' || p.explorerTab).map(([id, label]) => (
            <button
              key={id}
              type="button"
              role="tab"
              aria-selected={tab === id}
              onClick={() => setTab(id)}
              class={`flex-1 rounded-lg px-2 py-1.5 text-sm ${
                tab === id
                  ? 'bg-zinc-800 font-bold text-amber-400'
                  : 'text-zinc-400 hover:bg-zinc-800/60'
              }`}
            >
              {label}
            </button>
          ))}
        </div>
        <div role="tabpanel">
          {tab === 'summary' && <SummaryTab review={p.review} players={p.players} />}
          {tab === 'moves' && p.movesTab}
          {tab === 'explorer' && p.explorerTab}
          {tab === 'coach' && p.coachTab}
          {tab === 'engine' && p.engineTab}
        </div>
      </Card>
    </div>
  );
}
