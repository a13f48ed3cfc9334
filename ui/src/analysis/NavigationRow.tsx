import {
  ChevronLeft,
  ChevronRight,
  ChevronsLeft,
  ChevronsRight,
  TriangleAlert,
} from 'lucide-preact';
import { Button } from '../ui/Button';

export interface NavigationRowProps {
  atStart: boolean;
  atEnd: boolean;
  hasReview: boolean;
  onStart: () => void;
  onBack: () => void;
  onForward: () => void;
  onEnd: () => void;
  onNextMistake: () => void;
}

/** Start, back, forward, end and the next error of the review. */
export function NavigationRow(p: NavigationRowProps) {
  return (
    <div class="flex gap-1 sm:gap-2" data-testid="analysis-nav">
      <Button title="Début" aria-label="Début" disabled={p.atStart} onClick={p.onStart}>
        <ChevronsLeft size={16} aria-hidden />
      </Button>
      <Button
        title="Coup précédent (flèche gauche)"
        aria-label="Coup précédent"
        disabled={p.atStart}
        onClick={p.onBack}
      >
        <ChevronLeft size={16} aria-hidden />
      </Button>
      <Button
        title="Coup suivant (flèche droite)"
        aria-label="Coup suivant"
        disabled={p.atEnd}
        onClick={p.onForward}
      >
        <ChevronRight size={16} aria-hidden />
      </Button>
      <Button title="Fin" aria-label="Fin" disabled={p.atEnd} onClick={p.onEnd}>
        <ChevronsRight size={16} aria-hidden />
      </Button>
      <Button
        class="flex-1 whitespace-nowrap"
        disabled={!p.hasReview}
        onClick={p.onNextMistake}
        icon={<TriangleAlert size={16} aria-hidden />}
      >
        Erreur suivante
      </Button>
    </div>
  );
}
