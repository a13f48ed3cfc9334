import { X } from 'lucide-preact';
import { useEffect } from 'preact/hooks';
import type { PublicProfile } from '../savedGames/stats';
import { AvatarTile } from '../ui/AvatarTile';

export interface ProfileDialogProps {
  name: string;
  profile: PublicProfile;
  onClose: () => void;
}

const rating = (r: number | undefined) => (typeof r === 'number' ? String(r) : '–');

export function chessComLine(c: NonNullable<PublicProfile['chesscom']>): string {
  return `Chess.com : ${c.username} · Bullet ${rating(c.bullet)} · Blitz ${rating(c.blitz)} · Rapide ${rating(c.rapid)}`;
}

export function ProfileDialog({ name, profile, onClose }: ProfileDialogProps) {
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onClose]);
  const { stats } = profile;
  const counters: [string, number][] = [
    ['Parties', stats.games],
    ['Victoires', stats.wins],
    ['Nulles', stats.draws],
    ['Défaites', stats.losses],
  ];
  return (
    <div
      class="fixed inset-0 z-50 flex items-center justify-center bg-black/60 p-4 backdrop-blur-sm"
      onClick={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
      data-testid="profile-dialog"
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-label={name}
        class="relative w-full max-w-sm rounded-2xl border border-white/10 bg-[#18181b] p-6 shadow-2xl"
      >
        <button
          type="button"
          title="Fermer"
          class="absolute top-3 right-3 rounded-lg p-1.5 text-zinc-400 hover:bg-zinc-800 hover:text-zinc-100"
          onClick={onClose}
        >
          <X size={18} aria-hidden />
        </button>
        <div class="flex flex-col items-center gap-3 text-center">
          <AvatarTile avatar={profile.avatar} color={profile.color} size={64} />
          <div class="text-lg font-bold text-zinc-100">{name}</div>
          {profile.bio && <p class="text-sm whitespace-pre-line text-zinc-400">{profile.bio}</p>}
        </div>
        <div class="mt-5 grid grid-cols-4 gap-2">
          {counters.map(([label, n]) => (
            <div key={label} class="rounded-xl bg-zinc-900 px-2 py-2 text-center">
              <div class="text-lg font-bold text-zinc-100">{n}</div>
              <div class="text-[11px] text-zinc-500">{label}</div>
            </div>
          ))}
        </div>
        {(profile.favoriteOpening || profile.chesscom) && (
          <div class="mt-4 space-y-1 text-sm text-zinc-300">
            {profile.favoriteOpening && <p>Ouverture préférée : {profile.favoriteOpening}</p>}
            {profile.chesscom && <p>{chessComLine(profile.chesscom)}</p>}
          </div>
        )}
      </div>
    </div>
  );
}
