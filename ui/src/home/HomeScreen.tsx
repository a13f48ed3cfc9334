import { Bot, DoorOpen, FolderOpen, LogIn, Play, Plus, Users } from 'lucide-preact';
import type { ComponentChildren } from 'preact';
import { useMemo, useRef } from 'preact/hooks';
import { PLAYSTYLES, playstyleById } from '../bot/playstyles';
import type { Side } from '../chess/side';
import { GameRow } from '../ui/GameRow';
import { homeGames } from './homeGames';
import type { SavedGame } from '../savedGames/library';
import { readErrors } from '../platform/store';
import type { Settings } from '../preferences/settings';
import { CLOCKED_TIME_INDEXES, TIME_CONTROLS } from '../chess/timeControls';
import { Button } from '../ui/Button';
import { Card } from '../ui/Card';
import { Field } from '../ui/Field';
import { Select } from '../ui/Select';
import { SideDot } from '../ui/SideDot';
import { TextInput } from '../ui/TextInput';

export interface HomeScreenProps {
  /** The update banner (desktop only); nothing in web mode. */
  banner?: ComponentChildren;
  displayName: string;
  settings: Settings;
  games: readonly SavedGame[];
  /** Shown where the resume card, the count and the recent games would be (still loading). */
  libraryNotice?: string | null;
  roomCode: string;
  onRoomCode: (code: string) => void;
  updateSettings: (patch: Partial<Settings>) => void;
  onStartBot: (color: Side | 'random') => void;
  onCreateRoom: () => void;
  onJoinRoom: (code: string) => void;
  /** The room this window is in, with a way back to it. */
  liveRoom?: { code: string; onReturn: () => void } | null;
  onImportPgn: (file: File) => void;
  onAnalyze: (game: SavedGame) => void;
  onResume: (game: SavedGame) => void;
  onShowAll: () => void;
}

const STYLE_OPTIONS = PLAYSTYLES.map((p) => ({ value: p.id as string, label: p.label }));
const TIME_OPTIONS = TIME_CONTROLS.map((t, i) => ({ value: i, label: t.label }));

function SectionTitle({
  icon,
  children,
}: {
  icon: ComponentChildren;
  children: ComponentChildren;
}) {
  return (
    <h2 class="mb-4 flex items-center gap-2 text-base font-bold text-zinc-100">
      <span class="text-amber-400">{icon}</span>
      {children}
    </h2>
  );
}

function BotCard({ settings, updateSettings, onStartBot }: HomeScreenProps) {
  const style = playstyleById(settings.botPlaystyle);
  return (
    <Card class="flex flex-col" data-testid="bot-card">
      <SectionTitle icon={<Bot size={20} aria-hidden />}>Contre un bot</SectionTitle>
      <div class="flex flex-1 flex-col gap-4">
        <Field
          label={
            <span class="flex justify-between">
              <span>Force</span>
              <span class="font-semibold text-amber-400">{settings.botElo} Elo</span>
            </span>
          }
        >
          <input
            type="range"
            min={400}
            max={3000}
            step={100}
            value={settings.botElo}
            onInput={(e) => updateSettings({ botElo: Number(e.currentTarget.value) })}
            class="w-full cursor-pointer accent-amber-500"
            aria-label="Force"
          />
        </Field>
        <Field label="Style de jeu">
          <Select
            value={settings.botPlaystyle}
            options={STYLE_OPTIONS}
            onChange={(botPlaystyle) => updateSettings({ botPlaystyle })}
            aria-label="Style de jeu"
          />
          {style && <p class="mt-1.5 text-xs text-zinc-500">{style.tagline}</p>}
        </Field>
        <Field label="Cadence">
          <Select
            value={settings.botTimeIdx}
            options={TIME_OPTIONS}
            onChange={(botTimeIdx) => updateSettings({ botTimeIdx })}
            aria-label="Cadence"
          />
        </Field>
        <div class="mt-auto grid grid-cols-3 gap-2 pt-1">
          <Button icon={<SideDot side="white" />} onClick={() => onStartBot('white')}>
            Blancs
          </Button>
          <Button
            kind="primary"
            icon={<Play size={16} aria-hidden />}
            onClick={() => onStartBot('random')}
          >
            Jouer
          </Button>
          <Button icon={<SideDot side="black" />} onClick={() => onStartBot('black')}>
            Noirs
          </Button>
        </div>
      </div>
    </Card>
  );
}

function FriendCard({
  settings,
  updateSettings,
  roomCode,
  onRoomCode,
  onCreateRoom,
  onJoinRoom,
  liveRoom,
}: HomeScreenProps) {
  return (
    <Card class="flex flex-col" data-testid="friend-card">
      <SectionTitle icon={<Users size={20} aria-hidden />}>Avec un ami</SectionTitle>
      <div class="grid grid-cols-2 gap-2">
        {CLOCKED_TIME_INDEXES.map((i) => {
          const chosen = settings.mpTimeIdx === i;
          return (
            <button
              key={i}
              type="button"
              aria-pressed={chosen}
              onClick={() => updateSettings({ mpTimeIdx: i })}
              class={`rounded-xl border px-3 py-2 text-sm font-medium transition-colors ${
                chosen
                  ? 'border-emerald-500 bg-emerald-500/15 text-emerald-300'
                  : 'border-[#3f3f46] bg-[#27272a] text-zinc-200 hover:bg-[#3f3f46]'
              }`}
            >
              {TIME_CONTROLS[i].label}
            </button>
          );
        })}
      </div>
      <Button
        kind="primary"
        class="mt-4 w-full"
        icon={<Plus size={16} aria-hidden />}
        onClick={onCreateRoom}
      >
        Créer une salle
      </Button>
      <div class="mt-3 flex gap-2">
        <TextInput
          value={roomCode}
          onInput={onRoomCode}
          placeholder="Code reçu (ex. AF8435)"
          class="uppercase placeholder:normal-case"
          aria-label="Code de la salle"
          maxLength={12}
          spellcheck={false}
          autoComplete="off"
          onKeyDown={(e) => {
            if (e.key === 'Enter') onJoinRoom(roomCode);
          }}
        />
        <Button icon={<LogIn size={16} aria-hidden />} onClick={() => onJoinRoom(roomCode)}>
          Rejoindre
        </Button>
      </div>
      {liveRoom && (
        <Button
          class="mt-3 w-full"
          icon={<DoorOpen size={16} aria-hidden />}
          onClick={liveRoom.onReturn}
        >
          Revenir à la salle {liveRoom.code}
        </Button>
      )}
    </Card>
  );
}

function RecentGames({
  games,
  libraryNotice,
  recent,
  onImportPgn,
  onAnalyze,
  onResume,
  onShowAll,
}: HomeScreenProps & { recent: readonly SavedGame[] }) {
  const chooser = useRef<HTMLInputElement>(null);
  return (
    <section>
      <div class="mb-3 flex flex-wrap items-center justify-between gap-2">
        <h2 class="text-base font-bold text-zinc-100">Dernières parties</h2>
        <div class="flex gap-2">
          <input
            ref={chooser}
            type="file"
            accept=".pgn,.txt"
            class="hidden"
            data-testid="pgn-chooser"
            onChange={(e) => {
              const input = e.currentTarget;
              const file = input.files?.[0];
              // Cleared so that choosing the same file again still reports it.
              input.value = '';
              if (file) onImportPgn(file);
            }}
          />
          <Button
            kind="ghost"
            icon={<FolderOpen size={16} aria-hidden />}
            onClick={() => chooser.current?.click()}
          >
            Ouvrir un .pgn
          </Button>
          {!libraryNotice && games.length > 0 && (
            <Button kind="ghost" onClick={onShowAll}>
              Tout voir ({games.length})
            </Button>
          )}
        </div>
      </div>
      {libraryNotice ? (
        <Card>
          <p class="text-sm text-zinc-400" role="status" data-testid="library-notice">
            {libraryNotice}
          </p>
        </Card>
      ) : games.length === 0 ? (
        <Card>
          <p class="text-sm text-zinc-400">
            Tes parties apparaîtront ici. Tu peux aussi lier ton compte Chess.com depuis ton profil.
          </p>
        </Card>
      ) : (
        <div class="flex flex-col gap-2" data-testid="recent-games">
          {recent.map((game) => (
            <GameRow key={game.id} game={game} onAnalyze={onAnalyze} onResume={onResume} />
          ))}
        </div>
      )}
    </section>
  );
}

// Documents that could not be read at start are left as they are on disk; the player is told.
function ReadErrors() {
  const errors = readErrors.value;
  if (errors.length === 0) return null;
  return (
    <div
      role="alert"
      class="rounded-lg border border-red-500/40 bg-red-500/10 p-3 text-sm text-red-200"
    >
      {errors.map((text) => (
        <p key={text}>{text}</p>
      ))}
    </div>
  );
}

export function HomeScreen(props: HomeScreenProps) {
  const { inProgress, recent } = useMemo(() => homeGames(props.games), [props.games]);
  return (
    <div class="mx-auto flex w-full max-w-5xl flex-col gap-6 px-4 py-6" data-testid="home-screen">
      {props.banner}
      <ReadErrors />
      <h1 class="text-2xl font-black tracking-tight text-zinc-100">
        Bonjour {props.displayName}, on joue ?
      </h1>
      {inProgress && !props.libraryNotice && (
        <section data-testid="game-in-progress">
          <h2 class="mb-3 text-base font-bold text-zinc-100">Partie en cours</h2>
          <GameRow
            game={inProgress}
            onAnalyze={props.onAnalyze}
            onResume={props.onResume}
            wrap
            note="Partie en pause"
          />
        </section>
      )}
      <div class="grid gap-4 md:grid-cols-2">
        <BotCard {...props} />
        <FriendCard {...props} />
      </div>
      <RecentGames {...props} recent={recent} />
    </div>
  );
}
