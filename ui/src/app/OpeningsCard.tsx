import { useEffect, useRef, useState } from 'preact/hooks';
import { displaySan, type Notation } from '../chess/notation';
import type { OpeningLine, OpeningsSummary } from '../explorer/explorerQuery';
import { buildingText, gamesText, scoreText } from '../explorer/explorerText';
import { Card } from '../ui/Card';
import type { ExplorerSync } from './explorerSync';

export const NO_OPENINGS = 'Aucune de tes parties ne dit encore avec quelle couleur tu jouais.';

/** "1. e4" as White, "1. e4 c5" as Black. */
function lineText(line: OpeningLine, notation: Notation): string {
  return `1. ${line.sans.map((s) => displaySan(s, notation)).join(' ')}`;
}

function Column({
  title,
  lines,
  notation,
}: {
  title: string;
  lines: OpeningLine[];
  notation: Notation;
}) {
  return (
    <div class="flex min-w-0 flex-1 flex-col gap-1">
      <h3 class="text-xs font-bold uppercase tracking-wide text-zinc-500">{title}</h3>
      {lines.map((line) => (
        <div key={line.sans.join(' ')} class="flex items-baseline gap-2 text-sm" data-opening>
          <span class="font-bold text-zinc-100">{lineText(line, notation)}</span>
          <span class="text-xs text-zinc-400">{gamesText(line.games)}</span>
          <span class="ml-auto text-xs tabular-nums text-zinc-300">{scoreText(line)}</span>
        </div>
      ))}
    </div>
  );
}

/** "Tes ouvertures": the first moves the player plays most, as White and as Black. */
export function OpeningsCard({
  explorer,
  notation,
}: {
  explorer: ExplorerSync;
  notation: Notation;
}) {
  const [summary, setSummary] = useState<OpeningsSummary | null>(null);
  const asked = useRef(0);
  const building = explorer.building.value;
  const ready = explorer.ready.value;
  const version = explorer.version.value;
  useEffect(() => {
    if (building || !ready) return;
    const n = ++asked.current;
    void explorer.openings().then((s) => {
      if (n === asked.current) setSummary(s);
    });
  }, [explorer, building, ready, version]);
  const { done, total } = explorer.progress.value;
  return (
    <Card class="flex flex-col gap-3" data-testid="openings-card">
      <h2 class="text-base font-bold text-zinc-100">Tes ouvertures</h2>
      {building || !ready || !summary ? (
        <div class="flex flex-col gap-2">
          <p class="text-sm text-zinc-400">{buildingText(done, total)}</p>
          <progress class="h-2 w-full accent-amber-500" max={Math.max(total, 1)} value={done} />
        </div>
      ) : summary.white.length + summary.black.length === 0 ? (
        <p class="text-sm text-zinc-400">{NO_OPENINGS}</p>
      ) : (
        <div class="flex flex-col gap-4 sm:flex-row">
          <Column title="Avec les Blancs" lines={summary.white} notation={notation} />
          <Column title="Avec les Noirs" lines={summary.black} notation={notation} />
        </div>
      )}
    </Card>
  );
}
