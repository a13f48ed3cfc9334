import { Sparkles } from 'lucide-preact';
import {
  diagnoseButtonText,
  GAME_COUNT_CHOICES,
  progressPercent,
  progressText,
  ratingChip,
  SPEEDS,
} from './diagnosisRules';
import type { ChessComProfile } from '../server/endpoints';
import type { ScanProgress } from '../server/scanProgress';
import { Button } from '../ui/Button';
import { Card } from '../ui/Card';
import { KnightIcon } from '../ui/KnightIcon';
import { RemotePicture } from '../ui/RemotePicture';
import { Select } from '../ui/Select';

export interface ScannedProfileCardProps {
  profile: ChessComProfile;
  gameCount: number;
  diagnosing: boolean;
  progress: ScanProgress | null;
  onGameCount: (count: number) => void;
  onDiagnose: () => void;
}

function Progress({ progress }: { progress: ScanProgress | null }) {
  const text = progressText(progress);
  return (
    <div class="flex flex-col gap-1" role="status" data-testid="scan-progress">
      <div class="h-1.5 overflow-hidden rounded-full bg-zinc-800">
        <div
          class={`h-full rounded-full bg-amber-500 transition-[width] ${text ? '' : 'w-1/3 animate-pulse'}`}
          style={text ? { width: `${progressPercent(progress)}%` } : undefined}
        />
      </div>
      <span class="text-xs text-zinc-400">{text ?? 'Le serveur prépare le diagnostic...'}</span>
    </div>
  );
}

export function ScannedProfileCard(props: ScannedProfileCardProps) {
  const { profile, gameCount, diagnosing } = props;
  const ratings = profile.ratings ?? {};
  return (
    <Card class="flex flex-col gap-4 lg:flex-row lg:items-center" data-testid="scan-profile">
      <div class="flex min-w-0 flex-1 items-center gap-4">
        <RemotePicture
          src={typeof profile.avatar === 'string' ? profile.avatar : undefined}
          size={64}
          alt={profile.username}
          fallback={
            <span class="inline-flex h-16 w-16 shrink-0 items-center justify-center rounded-xl bg-zinc-700 text-zinc-200">
              <KnightIcon size={32} />
            </span>
          }
        />
        <div class="min-w-0">
          <div class="flex min-w-0 items-center gap-2">
            {typeof profile.title === 'string' && profile.title && (
              <span class="rounded-md bg-amber-500 px-1.5 py-0.5 text-xs font-black text-zinc-950">
                {profile.title}
              </span>
            )}
            <span class="truncate text-xl font-black text-zinc-100">{profile.username}</span>
            {typeof profile.country === 'string' && profile.country && (
              <span class="text-sm text-zinc-400">[{profile.country.toUpperCase()}]</span>
            )}
          </div>
          <div class="mt-2 flex flex-wrap gap-2">
            {SPEEDS.map((s) => (
              <span key={s.key} class="rounded-lg bg-zinc-800 px-2 py-1 text-xs text-zinc-200">
                {ratingChip(s.label, ratings[s.key])}
              </span>
            ))}
          </div>
        </div>
      </div>
      <div class="flex w-full flex-col gap-2 lg:w-80">
        <Select
          value={gameCount}
          options={GAME_COUNT_CHOICES}
          onChange={props.onGameCount}
          aria-label="Nombre de parties à analyser"
        />
        <Button
          kind="primary"
          disabled={diagnosing}
          onClick={props.onDiagnose}
          icon={<Sparkles size={16} aria-hidden />}
        >
          {diagnoseButtonText(gameCount, diagnosing)}
        </Button>
        {diagnosing && <Progress progress={props.progress} />}
      </div>
    </Card>
  );
}
