import { Bot } from 'lucide-preact';
import type { ComponentChildren } from 'preact';
import { CAPTURED_SYMBOL, type CapturedRole } from './material';
import type { PlayerBarInfo } from './playerBarInfo';
import { AvatarTile } from '../ui/AvatarTile';
import { SideDot } from '../ui/SideDot';

export interface PlayerBarProps {
  side: 'white' | 'black';
  info: PlayerBarInfo;
  /** This side's turn in a game that is not over. */
  active: boolean;
  captured: readonly CapturedRole[];
  /** Material lead in pawns; shown only when positive. */
  lead: number;
  bubble?: string | null;
  clock?: ComponentChildren;
  onShowProfile?: () => void;
}

export function PlayerBar({
  side,
  info,
  active,
  captured,
  lead,
  bubble,
  clock,
  onShowProfile,
}: PlayerBarProps) {
  const avatar =
    info.avatar.kind === 'robot' ? (
      <span class="inline-flex h-9 w-9 items-center justify-center rounded-xl bg-zinc-700 text-zinc-200">
        <Bot size={18} aria-hidden />
      </span>
    ) : (
      <AvatarTile avatar={info.avatar.avatar} color={info.avatar.color} />
    );
  return (
    <div
      class="pf-player-bar flex flex-col gap-1"
      data-side={side}
      data-testid={`player-bar-${side}`}
    >
      {bubble && (
        <div class="self-start rounded-xl border border-amber-500/20 bg-amber-500/10 px-3 py-1.5 text-sm text-amber-100 italic">
          « {bubble} »
        </div>
      )}
      <div
        class={`flex items-center gap-3 rounded-xl border px-3 py-2 transition-colors ${
          active ? 'border-amber-500 bg-zinc-900' : 'border-white/10 bg-zinc-900/60'
        }`}
        data-active={active}
      >
        {onShowProfile ? (
          <button
            type="button"
            class="rounded-xl focus-visible:ring-2 focus-visible:ring-amber-500"
            title={`Voir le profil de ${info.name}`}
            onClick={onShowProfile}
          >
            {avatar}
          </button>
        ) : (
          avatar
        )}
        <div class="min-w-0 flex-1">
          <div class="flex items-center gap-2">
            <SideDot side={side} />
            <span class="truncate text-sm font-semibold text-zinc-100">{info.name}</span>
            {info.badge && (
              <span class="shrink-0 rounded-md bg-zinc-800 px-1.5 py-0.5 text-[11px] font-medium text-zinc-300">
                {info.badge}
              </span>
            )}
          </div>
          <div class="mt-0.5 flex h-6 items-center gap-1 leading-none" data-testid="captured">
            <span
              class="text-xl tracking-tight text-zinc-200"
              style={{ textShadow: '0 1px 1px rgb(0 0 0 / 0.6)' }}
              aria-label="Pièces prises"
            >
              {captured.map((r) => CAPTURED_SYMBOL[r]).join('')}
            </span>
            {lead > 0 && <span class="ml-1 text-sm font-semibold text-emerald-400">+{lead}</span>}
          </div>
        </div>
        {clock}
      </div>
    </div>
  );
}
