import type { PanelSlotProps } from '../board/panelSlot';
import { MoveList } from '../board/MoveList';
import { Card } from '../ui/Card';
import type { BotGameController } from './botGameController';

// The bot game's panel: result, engine errors and moves until the full panel replaces it.
export function BotPanelSlot({
  controller: bot,
  sans,
  notation,
}: PanelSlotProps<BotGameController>) {
  return (
    <Card class="flex flex-col gap-3" data-testid="bot-panel">
      {bot.resultText.value && (
        <p class="text-sm font-bold text-amber-400">{bot.resultText.value}</p>
      )}
      {bot.engineError.value && <p class="text-sm text-red-400">{bot.engineError.value}</p>}
      <MoveList sans={sans} notation={notation} placeholder="Joue ton premier coup !" />
    </Card>
  );
}
