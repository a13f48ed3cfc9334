import type { ComponentChildren } from 'preact';
import { useEffect, useMemo } from 'preact/hooks';
import { percentText } from '../common/percentText';
import { ChessComCard } from './ChessComCard';
import { ProfileController } from './profileController';
import type { SavedGame } from '../savedGames/library';
import { computeGameStats, successRate } from '../savedGames/stats';
import { AVATAR_COLORS, AVATAR_IDS, displayName, type Settings } from '../preferences/settings';
import { AvatarTile } from '../ui/AvatarTile';
import { Card } from '../ui/Card';
import { Field } from '../ui/Field';
import { INPUT_CLASS } from '../ui/inputStyle';
import { TextInput } from '../ui/TextInput';

export interface ProfileScreenProps {
  settings: Settings;
  games: readonly SavedGame[];
  /** Shown instead of the counts while the library cannot be shown (loading, or unreadable). */
  libraryNotice?: string | null;
  updateSettings: (patch: Partial<Settings>) => void;
  /** Links or re-synchronises an account; resolves with the number of games added. */
  onSync: (username: string) => Promise<number>;
  /** "Tes ouvertures", from the player's own library. */
  openings?: ComponentChildren;
}

const text = (value: unknown) => (typeof value === 'string' ? value : '');

function IdentityCard({ settings, updateSettings }: ProfileScreenProps) {
  return (
    <Card class="flex flex-col gap-4" data-testid="profile-card">
      <div class="flex items-center gap-4">
        <AvatarTile avatar={settings.avatar} color={settings.avatarColor} size={64} />
        <div class="min-w-0">
          <h1 class="truncate text-xl font-black text-zinc-100">{displayName(settings)}</h1>
          <p class="text-sm text-zinc-400">
            Ton profil, visible par tes adversaires en multijoueur.
          </p>
        </div>
      </div>
      <Field label="Pseudo">
        <TextInput
          value={text(settings.name)}
          maxLength={32}
          onInput={(name) => updateSettings({ name })}
        />
      </Field>
      <div>
        <span class="mb-1.5 block text-xs font-medium text-zinc-400">Avatar</span>
        <div class="flex flex-wrap gap-2" role="group" aria-label="Avatar">
          {AVATAR_IDS.map((id) => (
            <button
              key={id}
              type="button"
              title={id}
              aria-pressed={settings.avatar === id}
              onClick={() => updateSettings({ avatar: id })}
              class={`rounded-xl transition-opacity ${
                settings.avatar === id
                  ? 'ring-2 ring-white ring-offset-2 ring-offset-[#18181b]'
                  : 'opacity-60 hover:opacity-100'
              }`}
            >
              <AvatarTile avatar={id} color={settings.avatarColor} size={40} />
            </button>
          ))}
        </div>
        <div class="mt-3 flex flex-wrap gap-2" role="group" aria-label="Couleur de l'avatar">
          {AVATAR_COLORS.map((c) => (
            <button
              key={c.id}
              type="button"
              title={c.id}
              aria-pressed={settings.avatarColor === c.id}
              onClick={() => updateSettings({ avatarColor: c.id })}
              class={`h-7 w-7 rounded-full ${
                settings.avatarColor === c.id
                  ? 'ring-2 ring-white ring-offset-2 ring-offset-[#18181b]'
                  : ''
              }`}
              style={{ background: c.background }}
            />
          ))}
        </div>
      </div>
      <Field label="Présentation">
        <textarea
          value={text(settings.bio)}
          maxLength={160}
          rows={3}
          placeholder="Quelques mots sur toi"
          onInput={(e) => updateSettings({ bio: e.currentTarget.value })}
          class={`${INPUT_CLASS} block resize-none`}
        />
      </Field>
      <Field label="Ouverture préférée">
        <TextInput
          value={text(settings.favoriteOpening)}
          maxLength={60}
          placeholder="Ex : Sicilienne, Londres..."
          onInput={(favoriteOpening) => updateSettings({ favoriteOpening })}
        />
      </Field>
    </Card>
  );
}

function StatsCard({ games, notice }: { games: readonly SavedGame[]; notice?: string | null }) {
  const stats = useMemo(() => computeGameStats(games), [games]);
  if (notice)
    return (
      <Card data-testid="stats-card">
        <h2 class="mb-3 text-base font-bold text-zinc-100">Mes statistiques PawnForge</h2>
        <p role="status" data-testid="library-notice" class="text-sm text-zinc-400">
          {notice}
        </p>
      </Card>
    );
  const rate = successRate(stats);
  const counters: [string, number][] = [
    ['Parties', stats.games],
    ['Victoires', stats.wins],
    ['Nulles', stats.draws],
    ['Défaites', stats.losses],
  ];
  return (
    <Card data-testid="stats-card">
      <h2 class="mb-3 text-base font-bold text-zinc-100">Mes statistiques PawnForge</h2>
      <div class="grid grid-cols-4 gap-2">
        {counters.map(([label, n]) => (
          <div key={label} class="rounded-xl bg-zinc-900 px-2 py-2 text-center">
            <div class="text-lg font-bold text-zinc-100">{n}</div>
            <div class="text-[11px] text-zinc-500">{label}</div>
          </div>
        ))}
      </div>
      {rate !== null && <p class="mt-3 text-sm text-zinc-300">Réussite : {percentText(rate, 0)}</p>}
    </Card>
  );
}

/** "Mon profil": the public profile, the statistics and the Chess.com account. */
export function ProfileScreen(props: ProfileScreenProps) {
  const { settings, updateSettings, onSync } = props;
  const ctl = useMemo(() => new ProfileController(onSync), [onSync]);
  useEffect(() => () => ctl.dispose(), [ctl]);
  return (
    <div class="mx-auto grid w-full max-w-4xl gap-4 p-4 md:grid-cols-2">
      <IdentityCard {...props} />
      <div class="flex flex-col gap-4">
        <StatsCard games={props.games} notice={props.libraryNotice} />
        {props.openings}
        <ChessComCard
          link={settings.chesscom}
          shareChessCom={settings.shareChessCom}
          typedName={ctl.typedName.value}
          busy={ctl.busy.value}
          message={ctl.message.value}
          onTypedName={(name) => (ctl.typedName.value = name)}
          onLinkOrSync={(name) => void ctl.linkOrSync(name)}
          onUnlink={() => updateSettings({ chesscom: null })}
          onShare={(shareChessCom) => updateSettings({ shareChessCom })}
        />
      </div>
    </div>
  );
}
