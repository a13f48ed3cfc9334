import { FlaskConical, Play, Trash2 } from 'lucide-preact';
import { SOURCE_BADGES, type SavedGame } from '../savedGames/library';
import { Button } from './Button';
import { SideDot } from './SideDot';
import { percentText } from '../common/percentText';

const RESULT_BADGES = {
  win: { text: 'Victoire', class: 'bg-emerald-500/15 text-emerald-300' },
  loss: { text: 'Défaite', class: 'bg-red-500/15 text-red-300' },
  draw: { text: 'Nulle', class: 'bg-zinc-500/20 text-zinc-300' },
} as const;

/** An unfinished bot game that knows its bot can be resumed. */
export function isResumable(game: SavedGame): boolean {
  return game.mode === 'bot' && game.inProgress === true && game.bot != null;
}

export interface GameRowProps {
  game: SavedGame;
  onAnalyze: (game: SavedGame) => void;
  onResume: (game: SavedGame) => void;
  /** Shows the trash button when given. */
  onDelete?: (id: string) => void;
  /** Names wrap instead of being cut, and the button goes below them on a narrow screen. */
  wrap?: boolean;
  /** A line in amber under the names ("Partie en pause"). */
  note?: string;
}

export function GameRow({ game, onAnalyze, onResume, onDelete, wrap, note }: GameRowProps) {
  const result = game.playerResult ? RESULT_BADGES[game.playerResult] : undefined;
  const name = wrap ? 'break-words' : 'truncate';
  return (
    <div
      class={`flex items-center gap-3 rounded-xl border border-white/5 bg-zinc-900/60 px-3 py-2.5 ${wrap ? 'flex-wrap' : ''}`}
    >
      <div class={`min-w-0 flex-1 ${wrap ? 'basis-56' : ''}`}>
        <div
          class={`flex min-w-0 items-center gap-2 text-sm font-semibold text-zinc-100 ${wrap ? 'flex-wrap gap-y-1' : ''}`}
        >
          <span class="inline-flex min-w-0 items-center gap-2">
            <SideDot side="white" />
            <span class={name}>{game.whiteName}</span>
          </span>
          <span class="shrink-0 font-normal text-zinc-500">contre</span>
          <span class="inline-flex min-w-0 items-center gap-2">
            <SideDot side="black" />
            <span class={name}>{game.blackName}</span>
          </span>
        </div>
        {note && <p class="mt-1 text-xs font-semibold text-amber-400">{note}</p>}
        <div class="mt-1 flex flex-wrap items-center gap-x-2 gap-y-1 text-xs text-zinc-400">
          <span class="rounded-md bg-white/5 px-1.5 py-0.5 font-medium text-zinc-300">
            {SOURCE_BADGES[game.mode] ?? game.mode}
          </span>
          {result && (
            <span class={`rounded-md px-1.5 py-0.5 font-semibold ${result.class}`}>
              {result.text}
            </span>
          )}
          <span>{game.resultLabel}</span>
          {game.event && <span class="truncate text-zinc-300">{game.event}</span>}
          {game.openingName && <span class="truncate text-zinc-300">{game.openingName}</span>}
          {game.accuracy && (
            <span>
              Précision {percentText(game.accuracy.white)} / {percentText(game.accuracy.black)}
            </span>
          )}
          <span class="text-zinc-500">{game.playedAt}</span>
        </div>
      </div>
      {isResumable(game) ? (
        <Button kind="primary" icon={<Play size={16} />} onClick={() => onResume(game)}>
          Reprendre
        </Button>
      ) : (
        <Button icon={<FlaskConical size={16} />} onClick={() => onAnalyze(game)}>
          Analyser
        </Button>
      )}
      {onDelete && (
        <Button
          kind="ghost"
          class="px-2"
          title="Supprimer cette partie"
          aria-label="Supprimer cette partie"
          icon={<Trash2 size={16} />}
          onClick={() => onDelete(game.id)}
        />
      )}
    </div>
  );
}
