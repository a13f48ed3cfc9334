import { ChevronLeft, ChevronRight, ChevronsLeft, ChevronsRight } from 'lucide-preact';
import type { Notation } from '../chess/notation';
import { MoveList } from '../board/MoveList';
import { Button } from '../ui/Button';
import { Card } from '../ui/Card';

import type { AnalysisController } from './analysisController';

// The analysis screen's panel: moves, navigation and errors until the full panel replaces it.

export interface PanelSlotProps<C> {
  controller: C;
  sans: readonly string[];
  notation: Notation;
}

export function AnalysisPanelSlot({
  controller: analysis,
  sans,
  notation,
}: PanelSlotProps<AnalysisController>) {
  const node = analysis.current.value;
  const atStart = node.parentId === null;
  const atEnd = node.children.length === 0;
  return (
    <Card class="flex flex-col gap-3" data-testid="analysis-panel">
      {analysis.loading.value && (
        <p class="animate-pulse text-sm text-amber-400">Analyse de tous les coups en cours...</p>
      )}
      {analysis.error.value && <p class="text-sm text-red-400">{analysis.error.value}</p>}
      <div class="flex gap-2">
        <Button title="Début" disabled={atStart} onClick={() => analysis.goToStart()}>
          <ChevronsLeft size={16} aria-hidden />
        </Button>
        <Button
          title="Coup précédent (flèche gauche)"
          disabled={atStart}
          onClick={() => analysis.goBack()}
        >
          <ChevronLeft size={16} aria-hidden />
        </Button>
        <Button
          title="Coup suivant (flèche droite)"
          disabled={atEnd}
          onClick={() => analysis.goForward()}
        >
          <ChevronRight size={16} aria-hidden />
        </Button>
        <Button title="Fin" disabled={atEnd} onClick={() => analysis.goToEnd()}>
          <ChevronsRight size={16} aria-hidden />
        </Button>
      </div>
      <MoveList
        sans={sans}
        notation={notation}
        placeholder="Avance avec les flèches pour découvrir les coups."
      />
    </Card>
  );
}
