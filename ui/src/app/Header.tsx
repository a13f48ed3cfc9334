import {
  FlaskConical,
  History,
  Radar,
  Settings,
  Swords,
  Volume2,
  VolumeX,
  WifiOff,
} from 'lucide-preact';
import type { LucideIcon } from 'lucide-preact';
import { activeTab, type Mode, type Tab } from './navigation';
import { KnightIcon } from '../ui/KnightIcon';
import { AvatarTile } from '../ui/AvatarTile';

const TABS: readonly { tab: Tab; label: string; Icon: LucideIcon }[] = [
  { tab: 'home', label: 'Jouer', Icon: Swords },
  { tab: 'analysis', label: 'Analyser', Icon: FlaskConical },
  { tab: 'games', label: 'Mes parties', Icon: History },
  { tab: 'chesscom_scanner', label: 'Diagnostic', Icon: Radar },
];

export interface HeaderProps {
  mode: Mode;
  online: boolean;
  muted: boolean;
  avatar: string;
  avatarColor: string;
  onNavigate: (mode: Mode) => void;
  onToggleSound: () => void;
  /** Opens the settings' "Connexion" section. */
  onOpenConnection: () => void;
}

const ICON_BUTTON =
  'inline-flex h-9 w-9 items-center justify-center rounded-xl text-zinc-400 transition-colors hover:bg-zinc-800 hover:text-zinc-100';

export function Header({
  mode,
  online,
  muted,
  avatar,
  avatarColor,
  onNavigate,
  onToggleSound,
  onOpenConnection,
}: HeaderProps) {
  const current = activeTab(mode);
  return (
    <header class="sticky top-0 z-40 flex h-14 items-center gap-2 border-b border-white/10 bg-zinc-950/70 px-3 backdrop-blur-md sm:px-4">
      <button
        type="button"
        class="flex items-center gap-2 rounded-xl pr-2"
        title="PawnForge"
        onClick={() => onNavigate('home')}
      >
        <span class="flex h-9 w-9 items-center justify-center rounded-xl bg-amber-500 text-zinc-950">
          <KnightIcon size={22} />
        </span>
        <span class="hidden text-lg font-black tracking-tight text-zinc-100 md:inline">
          PawnForge
        </span>
      </button>
      <nav class="flex items-center gap-1" aria-label="Navigation">
        {TABS.map(({ tab, label, Icon }) => {
          const active = current === tab;
          return (
            <button
              key={tab}
              type="button"
              title={label}
              aria-current={active ? 'page' : undefined}
              data-tab={tab}
              onClick={() => onNavigate(tab)}
              class={`inline-flex h-9 items-center gap-2 rounded-xl px-2.5 text-sm font-medium transition-colors ${
                active
                  ? 'bg-amber-500/15 text-amber-400'
                  : 'text-zinc-400 hover:bg-zinc-800 hover:text-zinc-100'
              }`}
            >
              <Icon size={18} aria-hidden />
              <span class="hidden sm:inline">{label}</span>
            </button>
          );
        })}
      </nav>
      <div class="ml-auto flex items-center gap-1">
        {!online && (
          <button
            type="button"
            class="inline-flex items-center gap-1.5 rounded-lg px-2 py-1 text-xs font-semibold whitespace-nowrap text-red-400 hover:bg-red-500/10"
            data-testid="offline-badge"
            title="Hors-ligne"
            aria-label="Hors-ligne : voir la connexion"
            onClick={onOpenConnection}
          >
            <WifiOff size={16} aria-hidden />
            <span class="hidden min-[420px]:inline">Hors-ligne</span>
          </button>
        )}
        <button
          type="button"
          class={ICON_BUTTON}
          title={muted ? 'Activer les sons' : 'Couper les sons'}
          onClick={onToggleSound}
        >
          {muted ? <VolumeX size={18} aria-hidden /> : <Volume2 size={18} aria-hidden />}
        </button>
        <button
          type="button"
          class={`${ICON_BUTTON} ${mode === 'settings' ? 'bg-zinc-800 text-amber-400' : ''}`}
          title="Paramètres"
          onClick={() => onNavigate('settings')}
        >
          <Settings size={18} aria-hidden />
        </button>
        <button
          type="button"
          class="ml-1 rounded-xl"
          title="Mon profil"
          onClick={() => onNavigate('profile')}
        >
          <AvatarTile avatar={avatar} color={avatarColor} size={32} />
        </button>
      </div>
    </header>
  );
}
