import { Target } from 'lucide-preact';
import { percentText } from '../common/percentText';
import type { ChessComScan } from '../server/endpoints';
import { Card } from '../ui/Card';

/** "Bilan & Plan d'Entraînement": the headline figures, the coach's synthesis, the priorities. */
export function ScanSummary({ scan }: { scan: ChessComScan }) {
  return (
    <Card class="border-amber-500/30 bg-amber-500/10" data-testid="scan-summary">
      <h2 class="flex items-start gap-2 text-base font-bold text-amber-200">
        <Target size={20} class="mt-0.5 shrink-0" aria-hidden />
        <span>
          Bilan & Plan d'Entraînement ({scan.gamesAnalyzed} parties analysées •{' '}
          {percentText(scan.overallWinRatePct)} de réussite • Précision moyenne{' '}
          {percentText(scan.overallAccuracy)})
        </span>
      </h2>
      {scan.coachSynthesis && (
        <p class="mt-3 text-sm leading-relaxed text-zinc-200">
          <strong>Synthèse du Coach :</strong> {scan.coachSynthesis}
        </p>
      )}
      <h3 class="mt-4 text-sm font-bold text-zinc-100">Tes 3 Priorités Concrètes :</h3>
      <div class="mt-2 grid gap-2 md:grid-cols-3">
        {scan.trainingPriorities.map((text, i) => (
          <div key={i} class="rounded-xl border border-white/10 bg-zinc-950/60 p-3">
            <span class="rounded-md bg-amber-500 px-1.5 py-0.5 text-[11px] font-black text-zinc-950">
              Priorité #{i + 1}
            </span>
            <p class="mt-2 text-sm text-zinc-200">{text}</p>
          </div>
        ))}
      </div>
    </Card>
  );
}
