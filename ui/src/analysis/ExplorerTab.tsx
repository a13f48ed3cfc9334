import type { ReadonlySignal, Signal } from '@preact/signals';
import { useEffect, useRef, useState } from 'preact/hooks';
import { displaySan, type Notation } from '../chess/notation';
import type {
  ColorFilter,
  ExplorerAnswer,
  ExplorerFilter,
  ExplorerRow,
  SourceFilter,
} from '../explorer/explorerQuery';
import {
  buildingText,
  dayText,
  EMPTY_TEXT,
  gamesText,
  resultShares,
  resultText,
  scoreText,
} from '../explorer/explorerText';

/** The explorer as the analysis panel sees it (the app's sync with the index's worker). */
export interface ExplorerSource {
  filter: Signal<ExplorerFilter>;
  progress: ReadonlySignal<{ done: number; total: number }>;
  building: ReadonlySignal<boolean>;
  version: ReadonlySignal<number>;
  ready: ReadonlySignal<boolean>;
  lookup(fen: string, filter: ExplorerFilter): Promise<ExplorerAnswer>;
  /** For each (FEN, UCI) pair, whether a library game played that move there ('': reached it). */
  played(asked: [string, string][]): Promise<boolean[]>;
}

export interface ExplorerTabProps {
  explorer: ExplorerSource;
  fen: string;
  notation: Notation;
  onPlay: (uci: string) => void;
  onOpenGame: (id: string, ply: number) => void;
}

const COLORS: [ColorFilter, string][] = [
  ['white', 'Blancs'],
  ['black', 'Noirs'],
  ['both', 'Les deux'],
];
const SOURCES: [SourceFilter, string][] = [
  ['all', 'Toutes'],
  ['bot', 'Bot'],
  ['multiplayer', 'Multi'],
  ['chesscom', 'Chess.com'],
  ['imported', 'Importée'],
];

function Choice<T extends string>({
  options,
  value,
  onChange,
  label,
}: {
  options: [T, string][];
  value: T;
  onChange: (v: T) => void;
  label: string;
}) {
  return (
    <div class="flex flex-wrap gap-1" role="group" aria-label={label}>
      {options.map(([id, text]) => (
        <button
          key={id}
          type="button"
          aria-pressed={value === id}
          onClick={() => onChange(id)}
          class={`rounded-md px-2 py-0.5 text-xs ${
            value === id
              ? 'bg-zinc-700 font-bold text-amber-400'
              : 'text-zinc-400 hover:bg-zinc-800'
          }`}
        >
          {text}
        </button>
      ))}
    </div>
  );
}

function ResultBar({ row }: { row: ExplorerRow }) {
  const [w, d, l] = resultShares(row);
  return (
    <div class="flex h-2 w-24 shrink-0 overflow-hidden rounded bg-zinc-800" aria-hidden>
      <div class="bg-emerald-500" style={{ width: `${w}%` }} />
      <div class="bg-zinc-400" style={{ width: `${d}%` }} />
      <div class="bg-red-500" style={{ width: `${l}%` }} />
    </div>
  );
}

/** The latest answer for the position and filter shown; older answers arriving late are dropped. */
function useAnswer(explorer: ExplorerSource, fen: string, filter: ExplorerFilter) {
  const [answer, setAnswer] = useState<ExplorerAnswer | null>(null);
  const asked = useRef(0);
  const version = explorer.version.value;
  const building = explorer.building.value;
  useEffect(() => {
    if (building) return;
    const n = ++asked.current;
    void explorer.lookup(fen, filter).then((a) => {
      if (n === asked.current) setAnswer(a);
    });
  }, [explorer, fen, filter, version, building]);
  return building ? null : answer;
}

/** "Explorateur": the player's own games at the board's position. */
export function ExplorerTab(p: ExplorerTabProps) {
  const filter = p.explorer.filter.value;
  const answer = useAnswer(p.explorer, p.fen, filter);
  const setFilter = (patch: Partial<ExplorerFilter>) =>
    (p.explorer.filter.value = { ...filter, ...patch });
  if (p.explorer.building.value) {
    const { done, total } = p.explorer.progress.value;
    return (
      <div class="flex flex-col gap-2" data-testid="explorer-building">
        <p class="text-sm text-zinc-400">{buildingText(done, total)}</p>
        <progress class="h-2 w-full accent-amber-500" max={total} value={done} />
      </div>
    );
  }
  return (
    <div class="flex flex-col gap-3" data-testid="explorer" data-fen={p.fen}>
      <div class="flex flex-col gap-1.5">
        <div class="flex flex-wrap items-center gap-2 text-xs text-zinc-400">
          <span>Mes parties avec :</span>
          <Choice
            label="Ma couleur"
            options={COLORS}
            value={filter.color}
            onChange={(color) => setFilter({ color })}
          />
        </div>
        <Choice
          label="Source"
          options={SOURCES}
          value={filter.source}
          onChange={(source) => setFilter({ source })}
        />
      </div>
      {answer && answer.games === 0 && <p class="text-sm text-zinc-400">{EMPTY_TEXT}</p>}
      {answer && answer.rows.length > 0 && (
        <div class="flex flex-col" data-testid="explorer-moves">
          {answer.rows.map((row) => (
            <button
              key={row.uci}
              type="button"
              data-uci={row.uci}
              onClick={() => p.onPlay(row.uci)}
              class="flex items-center gap-2 rounded px-1.5 py-1 text-left text-sm hover:bg-zinc-800"
            >
              <span class="w-14 font-bold text-zinc-100">{displaySan(row.san, p.notation)}</span>
              <span class="w-24 text-xs text-zinc-400">{gamesText(row.games)}</span>
              <ResultBar row={row} />
              <span class="ml-auto text-xs tabular-nums text-zinc-300">{scoreText(row)}</span>
            </button>
          ))}
        </div>
      )}
      {answer && answer.recent.length > 0 && (
        <div class="flex flex-col gap-0.5" data-testid="explorer-games">
          {answer.recent.map((g) => (
            <button
              key={g.id}
              type="button"
              data-game={g.id}
              onClick={() => p.onOpenGame(g.id, g.ply)}
              class="flex items-center gap-2 rounded px-1.5 py-0.5 text-left text-xs text-zinc-300 hover:bg-zinc-800"
            >
              <span class="min-w-0 flex-1 truncate">
                {g.whiteName} – {g.blackName}
              </span>
              <span class="text-zinc-400">{resultText(g.result)}</span>
              <span class="text-zinc-500">{dayText(g.timestamp)}</span>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
