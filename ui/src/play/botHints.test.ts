import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { resetStoreForTests } from '../platform/store';
import { analysisOf, botHarness, type BotHarness } from './testing/botHarness';

const AFTER_E4 = 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1';

let h: BotHarness;
beforeEach(() => {
  localStorage.clear();
  resetStoreForTests();
});
afterEach(() => h?.bot.dispose());

/** A player with Black, on move after 1. e4. */
async function blackAfterE4() {
  h = botHarness();
  h.start('black');
  await h.asked[0].play('e2e4');
  await h.time.advance(0);
}

describe('hints', () => {
  it.each([
    [1, 'Regarde ta pièce entourée, en g8.', { orig: 'g8', brush: 'yellow' }],
    [2, 'Le cavalier g8 va en f6.', { orig: 'g8', dest: 'f6', brush: 'green' }],
  ] as const)(
    'level %i from the live analysis of the shown position',
    async (level, text, shape) => {
      await blackAfterE4();
      h.live.value = analysisOf(AFTER_E4, 'g8f6');
      await h.bot.requestHint(level);
      expect(h.analyses).toEqual([]);
      expect(h.bot.hintLevel.value).toBe(level);
      expect(h.bot.hintText.value).toBe(text);
      expect(h.bot.hintShapes.value).toEqual([shape]);
    },
  );

  it('analyses the position at depth 12 with 3 lines when the live analysis is for another', async () => {
    await blackAfterE4();
    h.live.value = analysisOf('8/8/8/8/8/8/8/K6k w - - 0 1', 'a1a2');
    const asked = h.bot.requestHint(1);
    expect(h.analyses.map((a) => [a.fen, a.depth, a.multipv, a.signal.aborted])).toEqual([
      [AFTER_E4, 12, 3, false],
    ]);
    expect(h.bot.hintPending.value).toBe(true);
    await h.analyses[0].answer('e7e5');
    await asked;
    expect(h.bot.hintText.value).toBe('Regarde ta pièce entourée, en e7.');
    // It becomes the live analysis, so the evaluation bar and the next hint use it.
    expect(h.live.value?.fen).toBe(AFTER_E4);
    await h.bot.requestHint(2);
    expect(h.analyses).toHaveLength(1);
    expect(h.bot.hintText.value).toBe('Le pion e7 avance en e5.');
  });

  it.each([
    ['no line', (a: BotHarness['analyses'][0]) => a.answer(null)],
    ['a failed analysis', (a: BotHarness['analyses'][0]) => a.fail()],
  ])('says the engine does not answer after %s', async (_, finish) => {
    await blackAfterE4();
    const asked = h.bot.requestHint(1);
    await finish(h.analyses[0]);
    await asked;
    expect(h.bot.hintText.value).toBe('Le moteur ne répond pas.');
    expect(h.bot.hintLevel.value).toBe(0);
    expect(h.bot.hintShapes.value).toEqual([]);
    expect(h.bot.hintPending.value).toBe(false);
  });

  it('is refused on the bot’s turn', async () => {
    h = botHarness();
    h.start('black');
    await h.bot.requestHint(1);
    expect(h.analyses).toEqual([]);
    expect(h.bot.hintText.value).toBeNull();
  });

  it('drops an answer that arrives after the position changed', async () => {
    h = botHarness();
    h.start('white');
    const asked = h.bot.requestHint(1);
    h.bot.playHumanMove('d2d4');
    // The search is called off, and a late answer changes nothing.
    expect(h.analyses[0].signal.aborted).toBe(true);
    await h.analyses[0].answer('e2e4');
    await asked;
    expect(h.bot.hintText.value).toBeNull();
    expect(h.bot.hintShapes.value).toEqual([]);
    expect(h.live.value).toBeNull();
  });

  it('is cleared by a take-back', async () => {
    await blackAfterE4();
    h.live.value = analysisOf(AFTER_E4, 'g8f6');
    await h.bot.requestHint(2);
    h.bot.playHumanMove('g8f6');
    await h.asked.at(-1)!.play('d2d4');
    await h.time.advance(0);
    h.live.value = analysisOf(h.bot.tree.value.current.fen, 'e7e6');
    await h.bot.requestHint(1);
    h.bot.takeBack();
    expect(h.bot.hintLevel.value).toBe(0);
    expect(h.bot.hintText.value).toBeNull();
    expect(h.bot.hintShapes.value).toEqual([]);
  });
});
