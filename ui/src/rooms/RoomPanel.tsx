import { BarChart3, Check, Copy, Flag, RefreshCw, RotateCcw } from 'lucide-preact';
import { MoveList } from '../board/MoveList';
import type { Notation } from '../chess/notation';
import { Button } from '../ui/Button';
import { Card } from '../ui/Card';
import type { RoomController } from './roomController';
import { isSeated, rematchButton, resultLine } from './roomRules';

export interface RoomPanelProps {
  room: RoomController;
  sans: readonly string[];
  notation: Notation;
  /** "Voir le bilan": the finished game in the analysis board. */
  onReview: () => void;
}

function CopyButton({
  room,
  what,
  label,
}: {
  room: RoomController;
  what: 'code' | 'link';
  label: string;
}) {
  const done = room.copied.value === what;
  const Icon = done ? Check : Copy;
  return (
    <Button
      class="flex-1"
      icon={<Icon size={16} aria-hidden />}
      onClick={() => void room.copy(what)}
      data-testid={`copy-${what}`}
    >
      {done ? 'Copié !' : label}
    </Button>
  );
}

/** The online game's side panel, top to bottom: errors, code, moves, then the game's actions. */
export function RoomPanel({ room, sans, notation, onReview }: RoomPanelProps) {
  const state = room.state.value;
  const error = room.error.value;
  const rematch = state && rematchButton(state);
  return (
    <Card class="flex flex-col gap-3" data-testid="room-panel">
      {error && (
        <p class="text-sm text-red-400" role="alert">
          {error}
        </p>
      )}
      {room.canRetry.value && (
        <Button icon={<RefreshCw size={16} aria-hidden />} onClick={() => room.retryNow()}>
          Réessayer maintenant
        </Button>
      )}
      {!state && !error && (
        <p class="animate-pulse text-sm text-zinc-400">Connexion à la salle...</p>
      )}
      {state && (
        <>
          <div>
            <p class="text-xs font-medium tracking-wide text-zinc-400 uppercase">
              Code de la salle
            </p>
            <p
              class="font-mono text-2xl font-bold tracking-widest text-emerald-400 select-all"
              data-testid="room-code"
            >
              {state.roomCode}
            </p>
          </div>
          <div class="flex gap-2">
            <CopyButton room={room} what="code" label="Copier le code" />
            <CopyButton room={room} what="link" label="Copier le lien" />
          </div>
          <p class="text-xs text-zinc-500">Clique sur l'avatar d'un joueur pour voir son profil.</p>
          <MoveList
            sans={sans}
            notation={notation}
            placeholder={
              state.status === 'waiting' ? 'En attente de ton ami...' : 'Les Blancs commencent !'
            }
          />
          {state.status === 'active' && isSeated(state) && (
            <Button
              kind="danger"
              class="w-full"
              icon={<Flag size={16} aria-hidden />}
              onClick={() => void room.resign()}
            >
              Abandonner
            </Button>
          )}
          {state.status === 'finished' && (
            <div class="flex flex-col gap-3 border-t border-white/10 pt-3">
              <p class="text-base font-bold text-amber-400" data-testid="room-result">
                {resultLine(state)}
              </p>
              {rematch && (
                <Button
                  kind="primary"
                  class="w-full"
                  icon={<RotateCcw size={16} aria-hidden />}
                  disabled={rematch.disabled}
                  onClick={() => room.rematch()}
                >
                  {rematch.label}
                </Button>
              )}
              <Button class="w-full" icon={<BarChart3 size={16} aria-hidden />} onClick={onReview}>
                Voir le bilan
              </Button>
            </div>
          )}
        </>
      )}
    </Card>
  );
}
