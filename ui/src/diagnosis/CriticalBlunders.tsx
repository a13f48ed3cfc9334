import { Swords, TriangleAlert } from 'lucide-preact';
import { describeMove, displaySan, type Notation } from '../chess/notation';
import type { CriticalBlunder } from '../server/endpoints';
import { Button } from '../ui/Button';
import { Card } from '../ui/Card';
import { frenchNumber } from '../common/percentText';

export interface CriticalBlundersProps {
  blunders: readonly CriticalBlunder[];
  notation: Notation;
  onPractice: (blunder: CriticalBlunder) => void;
}

/** The worst mistakes of the diagnosis, each one a position to replay. */
export function CriticalBlunders({ blunders, notation, onPractice }: CriticalBlundersProps) {
  return (
    <Card data-testid="scan-blunders">
      <h3 class="mb-4 flex items-center gap-2 text-sm font-bold text-zinc-100">
        <TriangleAlert size={18} class="text-red-400" aria-hidden />
        Entraînement Ciblé : Rejoue tes propres erreurs critiques
      </h3>
      <div class="grid gap-3 md:grid-cols-2 lg:grid-cols-3">
        {blunders.map((b, i) => (
          <div
            key={i}
            class="flex flex-col gap-2 rounded-xl border border-white/10 bg-zinc-950/60 p-3"
            data-testid="blunder-tile"
          >
            <div class="truncate text-xs text-zinc-400" title={b.gameLabel}>
              {b.gameLabel}
            </div>
            <div class="text-sm font-bold text-red-400">
              Coup {b.moveNumber} : {displaySan(b.playedSan, notation)}?? (-
              {frenchNumber(b.evalDropPawns)} pions)
            </div>
            <div class="text-xs text-zinc-300">
              Meilleur coup Stockfish : <strong>{describeMove(b.fenBefore, b.bestUci)}</strong>
            </div>
            <Button
              class="mt-auto"
              onClick={() => onPractice(b)}
              icon={<Swords size={16} aria-hidden />}
            >
              S'entraîner sur cette position
            </Button>
          </div>
        ))}
      </div>
    </Card>
  );
}
