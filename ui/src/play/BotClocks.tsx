import type { ComponentChildren } from 'preact';
import { ClockDisplay } from '../board/ClockDisplay';
import type { Side } from '../chess/side';
import type { BotGameController } from './botGameController';

const SIDES: readonly Side[] = ['white', 'black'];

/** The two clocks of a bot game for the player bars; none in a game without clock. */
export function botClocks(bot: BotGameController): Partial<Record<Side, ComponentChildren>> {
  const clocks = bot.clocks.value;
  const running = bot.runningClock.value;
  const out: Partial<Record<Side, ComponentChildren>> = {};
  for (const side of SIDES) {
    const ms = clocks[side];
    if (ms === null) continue;
    out[side] = (
      <ClockDisplay
        remainingMs={ms}
        syncedAt={clocks.syncedAt}
        running={running === side}
        onTimeout={() => bot.timeout(side)}
      />
    );
  }
  return out;
}
