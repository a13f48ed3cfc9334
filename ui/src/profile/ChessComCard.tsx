import { Link2, RefreshCw, Unlink } from 'lucide-preact';
import type { ChessComRatings } from '../server/endpoints';
import type { ChessComLink } from '../preferences/settings';
import { AvatarTile } from '../ui/AvatarTile';
import { Button } from '../ui/Button';
import { Card } from '../ui/Card';
import { CheckboxRow } from '../ui/CheckboxRow';
import { RemotePicture } from '../ui/RemotePicture';
import { TextInput } from '../ui/TextInput';

const rating = (r: unknown) => (typeof r === 'number' && Number.isFinite(r) ? String(r) : '–');

export function ratingsLine(ratings: ChessComRatings | undefined): string {
  const r = ratings ?? {};
  return `Bullet ${rating(r.bullet)} · Blitz ${rating(r.blitz)} · Rapide ${rating(r.rapid)}`;
}

export function syncedAtText(ms: number): string {
  return new Date(ms).toLocaleString('fr-FR');
}

export interface ChessComCardProps {
  link: ChessComLink | null;
  shareChessCom: boolean;
  typedName: string;
  busy: boolean;
  message: string | null;
  onTypedName: (name: string) => void;
  onLinkOrSync: (name: string) => void;
  onUnlink: () => void;
  onShare: (share: boolean) => void;
}

function Linked({ link, shareChessCom, busy, onLinkOrSync, onUnlink, onShare }: ChessComCardProps) {
  const account = link as ChessComLink;
  return (
    <div class="flex flex-col gap-3">
      <div class="flex items-center gap-3">
        <RemotePicture
          src={typeof account.avatar === 'string' ? account.avatar : undefined}
          size={48}
          alt={account.username}
          fallback={<AvatarTile avatar="knight" color="slate" size={48} />}
        />
        <div class="min-w-0">
          <div class="truncate font-bold text-zinc-100" data-testid="chesscom-username">
            {account.username}
          </div>
          <div class="text-xs text-zinc-400">{ratingsLine(account.ratings)}</div>
        </div>
      </div>
      <p class="text-xs text-zinc-500">
        Dernière synchro : {syncedAtText(account.syncedAt)}. Tes parties sont enregistrées sur cet
        appareil.
      </p>
      <div class="flex flex-wrap gap-2">
        <Button
          kind="primary"
          disabled={busy}
          onClick={() => onLinkOrSync(account.username)}
          icon={<RefreshCw size={16} class={busy ? 'animate-spin' : ''} aria-hidden />}
        >
          Synchroniser
        </Button>
        <Button disabled={busy} onClick={onUnlink} icon={<Unlink size={16} aria-hidden />}>
          Délier
        </Button>
      </div>
      <CheckboxRow
        label="Montrer mon compte à mes adversaires"
        checked={shareChessCom}
        onChange={onShare}
      />
    </div>
  );
}

function NotLinked({ typedName, busy, onTypedName, onLinkOrSync }: ChessComCardProps) {
  return (
    <div class="flex flex-col gap-3">
      <p class="text-sm text-zinc-400">
        Entre ton pseudo : tes dernières parties et tes classements sont enregistrés ici, sans mot
        de passe.
      </p>
      <div class="flex gap-2">
        <TextInput
          value={typedName}
          onInput={onTypedName}
          placeholder="Pseudo Chess.com"
          aria-label="Pseudo Chess.com"
          maxLength={40}
          autoComplete="off"
          spellcheck={false}
          onKeyDown={(e) => {
            if (e.key === 'Enter') onLinkOrSync(typedName);
          }}
        />
        <Button
          kind="primary"
          class="shrink-0"
          disabled={busy}
          onClick={() => onLinkOrSync(typedName)}
          icon={<Link2 size={16} aria-hidden />}
        >
          {busy ? '...' : 'Lier'}
        </Button>
      </div>
    </div>
  );
}

/** "Compte Chess.com": the linked account, or the name field that links one. */
export function ChessComCard(props: ChessComCardProps) {
  return (
    <Card data-testid="chesscom-card">
      <h2 class="mb-3 text-base font-bold text-zinc-100">Compte Chess.com</h2>
      {props.link ? <Linked {...props} /> : <NotLinked {...props} />}
      {props.message && (
        <p class="mt-3 text-sm text-amber-400" role="status">
          {props.message}
        </p>
      )}
    </Card>
  );
}
