import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { shownMs } from '../board/clockFace';
import type { Side } from '../chess/side';
import { resetStoreForTests } from '../platform/store';
import { botHarness, type BotHarness } from './testing/botHarness';

const BLITZ_3_2 = 2;
const BULLET = 1;

let h: BotHarness;
beforeEach(() => {
  localStorage.clear();
  resetStoreForTests();
});
afterEach(() => h?.bot.dispose());

const clock = (side: Side) => h.bot.clocks.value[side];
const shown = (side: Side) =>
  shownMs(
    clock(side)!,
    h.bot.clocks.value.syncedAt,
    h.bot.runningClock.value === side,
    h.time.now(),
  );

/** The bot answers `uci` after `ms` of thinking. */
async function botPlays(uci: string, ms: number) {
  await h.time.advance(ms);
  await h.asked.at(-1)!.play(uci);
  await h.time.advance(0);
}

describe('clocks', () => {
  it('run from the first move on: it costs nothing and earns the increment', async () => {
    h = botHarness({ settings: { botTimeIdx: BLITZ_3_2 } });
    h.start('white');
    expect(h.bot.clocks.value).toEqual({ white: 180_000, black: 180_000, syncedAt: h.time.now() });
    // No clock runs before the first move, however long the player waits.
    expect(h.bot.runningClock.value).toBeNull();
    await h.time.advance(9_000);
    h.bot.playHumanMove('e2e4');
    expect(clock('white')).toBe(182_000);
    // The first clock to run is the second player's.
    expect(h.bot.runningClock.value).toBe('black');
    await botPlays('e7e5', 5_000);
    expect(clock('black')).toBe(177_000);
    expect(h.bot.runningClock.value).toBe('white');
    await h.time.advance(12_500);
    expect(shown('white')).toBe(169_500);
    h.bot.playHumanMove('g1f3');
    expect(clock('white')).toBe(171_500);
    expect(h.bot.clocks.value.syncedAt).toBe(h.time.now());
  });

  it('are absent without a time control, and a resumed game has none', async () => {
    h = botHarness({ settings: { botTimeIdx: 0 } });
    h.start('white');
    h.bot.playHumanMove('e2e4');
    expect(h.bot.clocks.value).toMatchObject({ white: null, black: null });
    expect(h.bot.runningClock.value).toBeNull();
  });

  it('stop at the end and are left as they are by a take-back', async () => {
    h = botHarness({ settings: { botTimeIdx: BULLET, confirmResign: false } });
    h.start('white');
    h.bot.playHumanMove('e2e4');
    await botPlays('e7e5', 2_000);
    await h.time.advance(3_000);
    const before = h.bot.clocks.value;
    h.bot.takeBack();
    expect(h.bot.clocks.value).toBe(before);
    h.bot.playHumanMove('d2d4');
    expect(h.bot.runningClock.value).toBe('black');
    h.bot.resign();
    expect(h.bot.runningClock.value).toBeNull();
  });

  it('stand still while the board is not shown, and the time away costs nothing', async () => {
    h = botHarness({ settings: { botTimeIdx: BULLET } });
    h.start('white');
    h.bot.playHumanMove('e2e4');
    await botPlays('e7e5', 1_000);
    await h.time.advance(4_000);
    h.onBoard.value = false;
    expect(h.bot.paused.value).toBe(true);
    // The record holds the clocks as they stood when the player left.
    expect(h.library()[0].clock).toEqual({ timeIdx: BULLET, white: 56_000, black: 59_000 });
    await h.time.advance(14_000);
    expect(h.bot.runningClock.value).toBeNull();
    expect(shown('white')).toBe(56_000);
    h.onBoard.value = true;
    expect(h.bot.runningClock.value).toBe('white');
    await h.time.advance(2_000);
    expect(shown('white')).toBe(54_000);
    h.bot.playHumanMove('g1f3');
    expect(clock('white')).toBe(54_000);
  });
});

describe('running out of time', () => {
  it.each<[string, Side, Side, string, string, string]>([
    [
      'the bot’s flag falls',
      'white',
      'black',
      'Temps écoulé, victoire des Blancs',
      'win',
      'end:win',
    ],
    [
      'the player’s flag falls',
      'white',
      'white',
      'Temps écoulé, victoire des Noirs',
      'loss',
      'end:loss',
    ],
    [
      'the player with Black loses on time',
      'black',
      'black',
      'Temps écoulé, victoire des Blancs',
      'loss',
      'end:loss',
    ],
  ])('%s', async (_, color, flagged, text, result, sound) => {
    h = botHarness({ settings: { botTimeIdx: BULLET, botDelayMs: 0 } });
    h.start(color);
    // One move each, then the flagged side thinks for a minute.
    if (color === 'white') {
      h.bot.playHumanMove('e2e4');
      if (flagged === 'white') await botPlays('e7e5', 1_000);
    } else {
      await botPlays('e2e4', 1_000);
      h.bot.playHumanMove('e7e5');
      await botPlays('g1f3', 1_000);
    }
    expect(h.bot.runningClock.value).toBe(flagged);
    const pending = h.bot.thinking.value ? h.asked.at(-1)! : null;
    h.bot.timeout(flagged); // too early: the display must have seen zero
    expect(h.bot.resultText.value).toBeNull();
    await h.time.advance(60_000);
    h.bot.timeout(flagged);
    h.bot.timeout(flagged);
    expect(h.bot.resultText.value).toBe(text);
    expect(h.sounds.filter((s) => s.startsWith('end'))).toEqual([sound]);
    expect(h.library()[0]).toMatchObject({ resultLabel: text, playerResult: result });
    expect(clock(flagged)).toBe(0);
    expect(h.bot.runningClock.value).toBeNull();
    if (pending) {
      // A bot that was thinking never plays after its flag fell.
      await pending.play('b8c6');
      expect(h.bot.thinking.value).toBe(false);
    }
    expect(h.library()[0].pgn).not.toContain('Nc6');
  });

  it('is ignored for a clock that is not running', async () => {
    h = botHarness({ settings: { botTimeIdx: BULLET } });
    h.start('white');
    await h.time.advance(120_000);
    h.bot.timeout('white');
    h.bot.playHumanMove('e2e4');
    await h.time.advance(120_000);
    h.bot.timeout('white');
    expect(h.bot.resultText.value).toBeNull();
  });
});
