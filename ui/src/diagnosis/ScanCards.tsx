import { Award, Clock, TrendingDown, TrendingUp } from 'lucide-preact';
import type { ComponentChildren } from 'preact';
import { percentText } from '../common/percentText';
import { phaseBarTone, type BarTone } from './diagnosisRules';
import type { ChessComScan, OpeningStat } from '../server/endpoints';
import { Card } from '../ui/Card';

const BAR_CLASS: Record<BarTone, string> = {
  emerald: 'bg-emerald-500',
  amber: 'bg-amber-500',
  red: 'bg-red-500',
};

const PHASES = [
  { key: 'opening', label: 'Ouverture (coups 1–10)' },
  { key: 'middlegame', label: 'Milieu de jeu (coups 11–26)' },
  { key: 'endgame', label: 'Finales (coup 27+)' },
] as const;

function CardTitle({ icon, children }: { icon: ComponentChildren; children: ComponentChildren }) {
  return (
    <h3 class="mb-4 flex items-center gap-2 text-sm font-bold text-zinc-100">
      <span class="text-amber-400">{icon}</span>
      {children}
    </h3>
  );
}

export function PhaseBar({
  label,
  accuracy,
  blunders,
}: {
  label: string;
  accuracy: number;
  blunders: number;
}) {
  const tone = phaseBarTone(accuracy);
  return (
    <div data-testid="phase-bar">
      <div class="flex items-baseline justify-between gap-2 text-xs">
        <span class="text-zinc-300">{label}</span>
        <span class="text-zinc-400">
          {percentText(accuracy)} ({blunders} gaffes)
        </span>
      </div>
      <div class="mt-1.5 h-2 overflow-hidden rounded-full bg-zinc-800">
        <div
          class={`h-full rounded-full ${BAR_CLASS[tone]}`}
          data-tone={tone}
          style={{ width: `${Math.max(0, Math.min(100, accuracy))}%` }}
        />
      </div>
    </div>
  );
}

function OpeningRow({ stat, tone }: { stat: OpeningStat; tone: string }) {
  return (
    <li class="flex items-baseline justify-between gap-2 text-xs">
      <span class="min-w-0 truncate text-zinc-300">
        {stat.eco} {stat.name} ({stat.games}p)
      </span>
      <span class={`shrink-0 font-bold ${tone}`}>{percentText(stat.winRatePct)}</span>
    </li>
  );
}

function OpeningList({ stats, tone }: { stats: readonly OpeningStat[]; tone: string }) {
  if (stats.length === 0) return <p class="mt-2 text-xs text-zinc-500">Aucune pour l'instant.</p>;
  return (
    <ul class="mt-2 flex flex-col gap-1.5">
      {stats.map((o, i) => (
        <OpeningRow key={i} stat={o} tone={tone} />
      ))}
    </ul>
  );
}

function TimeBox(props: { title: string; value: number; tone: string; note: string }) {
  return (
    <div class="rounded-xl border border-white/10 bg-zinc-950/60 p-3">
      <div class="text-xs text-zinc-400">{props.title}</div>
      <div class={`text-3xl font-black ${props.tone}`}>{props.value}</div>
      <p class="text-[11px] text-zinc-500">{props.note}</p>
    </div>
  );
}

/** The three cards under the summary: phases, openings, time. */
export function ScanCards({ scan }: { scan: ChessComScan }) {
  return (
    <div class="grid gap-4 lg:grid-cols-3">
      <Card data-testid="scan-phases">
        <CardTitle icon={<Award size={18} aria-hidden />}>Précision par Phase de Jeu</CardTitle>
        <div class="flex flex-col gap-4">
          {PHASES.map((p) => (
            <PhaseBar
              key={p.key}
              label={p.label}
              accuracy={scan.phaseAccuracy[p.key]}
              blunders={scan.phaseBlunders[p.key]}
            />
          ))}
        </div>
      </Card>
      <Card data-testid="scan-openings">
        <CardTitle icon={<TrendingUp size={18} aria-hidden />}>
          Ouvertures Rentables vs Fragiles
        </CardTitle>
        <p class="text-xs font-bold text-emerald-400">Points forts :</p>
        <OpeningList stats={scan.bestOpenings} tone="text-emerald-400" />
        <p class="mt-4 flex items-center gap-1 text-xs font-bold text-red-400">
          <TrendingDown size={14} aria-hidden />À retravailler :
        </p>
        <OpeningList stats={scan.weakestOpenings} tone="text-amber-400" />
      </Card>
      <Card data-testid="scan-time">
        <CardTitle icon={<Clock size={18} aria-hidden />}>Psychologie & Gestion du Temps</CardTitle>
        <div class="flex flex-col gap-3">
          <TimeBox
            title="Gaffes d'impulsivité (< 2,5s)"
            value={scan.timeManagement.impulsiveBlunders}
            tone="text-amber-400"
            note="Coups joués trop vite alors qu'il restait plus d'une minute au chrono."
          />
          <TimeBox
            title="Gaffes en Zeitnot (< 20s)"
            value={scan.timeManagement.timeTroubleBlunders}
            tone="text-red-400"
            note="Erreurs commises sous pression extrême de la pendule."
          />
        </div>
      </Card>
    </div>
  );
}
