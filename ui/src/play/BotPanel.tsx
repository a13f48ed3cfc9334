import { Flag, Lightbulb, RefreshCw, RotateCcw, Undo2 } from 'lucide-preact';
import type { ComponentChildren } from 'preact';
import { MoveList } from '../board/MoveList';
import type { Notation } from '../chess/notation';
import { Button } from '../ui/Button';
import { Card } from '../ui/Card';
import type { BotGameController } from './botGameController';

export interface BotPanelProps {
  bot: BotGameController;
  sans: readonly string[];
  notation: Notation;
  onReview: () => void;
  onRematch: () => void;
  /** The "Demander au coach" card. */
  coach: ComponentChildren;
}

/** While the game runs: engine trouble, hint and take-back, the hint text, resigning. */
function GameControls({ bot }: { bot: BotGameController }) {
  const level = bot.hintLevel.value;
  const canHint = bot.humanToMove.value && !bot.finished.value && !bot.hintPending.value;
  const error = bot.engineError.value;
  return (
    <Card class="flex flex-col gap-3" data-testid="bot-controls">
      {error && (
        <div class="flex items-start justify-between gap-2" role="alert">
          <p class="text-sm text-red-400">{error}</p>
          {!bot.thinking.value && !bot.humanToMove.value && (
            <Button
              kind="ghost"
              class="shrink-0 !px-2 !py-1"
              icon={<RefreshCw size={14} aria-hidden />}
              onClick={() => bot.retryBot()}
            >
              Réessayer
            </Button>
          )}
        </div>
      )}
      <div class="grid grid-cols-2 gap-2">
        <Button
          icon={<Lightbulb size={16} aria-hidden />}
          disabled={!canHint}
          onClick={() => void bot.requestHint(level === 0 ? 1 : 2)}
        >
          {level === 0 ? 'Un indice' : 'La solution'}
        </Button>
        <Button
          icon={<Undo2 size={16} aria-hidden />}
          disabled={bot.atStart.value}
          onClick={() => bot.takeBack()}
        >
          Reprendre
        </Button>
      </div>
      {bot.hintText.value && (
        <p class="text-sm text-amber-300" data-testid="hint-text">
          {bot.hintText.value}
        </p>
      )}
      <Button
        kind="danger"
        class="w-full"
        icon={<Flag size={16} aria-hidden />}
        onClick={() => void bot.resign()}
      >
        Abandonner
      </Button>
    </Card>
  );
}

function EndCard({
  text,
  onReview,
  onRematch,
}: {
  text: string;
  onReview: () => void;
  onRematch: () => void;
}) {
  return (
    <Card class="flex flex-col gap-3 !border-amber-500/60" data-testid="bot-result">
      <p class="text-lg font-bold text-amber-400">{text}</p>
      <p class="text-sm text-zinc-400">Partie enregistrée dans « Mes parties ».</p>
      <div class="grid grid-cols-2 gap-2">
        <Button kind="primary" onClick={onReview}>
          Voir le bilan
        </Button>
        <Button icon={<RotateCcw size={16} aria-hidden />} onClick={onRematch}>
          Revanche
        </Button>
      </div>
    </Card>
  );
}

/** The bot game's side panel, top to bottom. */
export function BotPanel({ bot, sans, notation, onReview, onRematch, coach }: BotPanelProps) {
  const result = bot.resultText.value;
  return (
    <div class="flex flex-col gap-4" data-testid="bot-panel">
      {result === null ? (
        <GameControls bot={bot} />
      ) : (
        <EndCard text={result} onReview={onReview} onRematch={onRematch} />
      )}
      {coach}
      <Card>
        <MoveList sans={sans} notation={notation} placeholder="Joue ton premier coup !" />
      </Card>
    </div>
  );
}
