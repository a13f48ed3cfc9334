import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetStoreForTests } from '../platform/store';
import { ENGINE_DOWN } from './botTurns';
import { botHarness, type BotHarness } from './testing/botHarness';
import { settle } from './testing/manualTime';

let h: BotHarness;
beforeEach(() => {
  localStorage.clear();
  resetStoreForTests();
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => {
  h?.bot.dispose();
  vi.restoreAllMocks();
});

describe('whose colour "Jouer" gives', () => {
  it.each([
    [0, 'white'],
    [0.49, 'white'],
    [0.5, 'black'],
    [0.99, 'black'],
  ] as const)('random %s gives %s', (r, color) => {
    h = botHarness({ random: () => r });
    h.start('random');
    expect(h.bot.match.value?.humanColor).toBe(color);
    // The bot asks for a move at once only when it has White.
    expect(h.asked.length).toBe(color === 'black' ? 1 : 0);
  });
});

describe("the bot's turn", () => {
  it('moves first for a player with Black, never before the delay, and says its line', async () => {
    h = botHarness({ settings: { botDelayMs: 700, botElo: 1800, botPlaystyle: 'aggressive' } });
    h.start('black');
    expect(h.bot.thinking.value).toBe(true);
    const [ask] = h.asked;
    expect(ask.fen).toBe('rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1');
    expect(ask.sans).toEqual([]);
    expect(ask.config).toEqual({
      engine: 'maia2',
      elo: 1800,
      adaptive: false,
      playstyle: 'aggressive',
    });
    await ask.play('e2e4', 'Ouvrons les lignes vers le roque !');
    await h.time.advance(699);
    expect(h.sans()).toEqual([]);
    expect(h.bot.thinking.value).toBe(true);
    await h.time.advance(1);
    expect(h.sans()).toEqual(['e4']);
    expect(h.bot.thinking.value).toBe(false);
    expect(h.bot.chatLine.value).toBe('Ouvrons les lignes vers le roque !');
    expect(h.sounds).toEqual(['move']);
    expect(h.bot.humanToMove.value).toBe(true);
  });

  it.each([
    ['the engine is slower than the delay', 700, 1200, 1200],
    ['the delay is longer than the engine', 700, 300, 700],
    ['no delay', 0, 250, 250],
  ])('shows the move when the later of the two ends: %s', async (_, delay, engineMs, shownAt) => {
    h = botHarness({ settings: { botDelayMs: delay } });
    h.start('black');
    let shown: number | null = null;
    for (let t = 0; t <= 1500 && shown === null; t += 50) {
      if (t > 0) await h.time.advance(50);
      if (t === engineMs) await h.asked[0].play('d2d4');
      if (h.sans().length > 0) shown = t;
    }
    expect(shown).toBe(shownAt);
  });

  it('reads the delay when its turn starts', async () => {
    h = botHarness({ settings: { botDelayMs: 1600 } });
    h.start('black');
    h.settings.value = { ...h.settings.value, botDelayMs: 0 };
    await h.asked[0].play('e2e4');
    await h.time.advance(1599);
    expect(h.sans()).toEqual([]);
    await h.time.advance(1);
    expect(h.sans()).toEqual(['e4']);
  });

  it('sends the moves played since the first position of a game set up from a FEN', async () => {
    h = botHarness();
    h.start('white', '4k3/8/8/8/8/8/4P3/4K3 w - - 0 1');
    h.bot.playHumanMove('e2e4');
    expect(h.asked[0].sans).toEqual(['e4']);
    expect(h.asked[0].fen).toBe('4k3/8/8/8/4P3/8/8/4K3 b - - 0 1');
  });
});

describe('answers tied to the state they were asked for', () => {
  it.each<[string, (h: BotHarness) => void, boolean]>([
    ['the player leaves the board', (h) => (h.onBoard.value = false), false],
    ['the player takes back the move', (h) => h.bot.takeBack(), false],
    ['the player resigns', (h) => h.bot.resign(), false],
    ['the server address changes', (h) => (h.serverBase.value = 'http://127.0.0.1:4200'), true],
  ])('drops the answer when %s', async (_, change, asksAgain) => {
    h = botHarness();
    h.start('white');
    h.bot.playHumanMove('e2e4');
    expect(h.bot.thinking.value).toBe(true);
    const first = h.asked[0];
    change(h);
    await first.play('e7e5');
    await h.time.advance(0);
    expect(h.sans()).not.toContain('e5');
    expect(h.asked.length).toBe(asksAgain ? 2 : 1);
    expect(h.bot.thinking.value).toBe(asksAgain);
  });

  it('asks again when the player comes back to the board, and plays that answer', async () => {
    h = botHarness();
    h.start('white');
    h.bot.playHumanMove('e2e4');
    h.onBoard.value = false;
    h.onBoard.value = true;
    expect(h.asked.length).toBe(2);
    await h.asked[0].play('c7c5');
    await h.asked[1].play('e7e5');
    await h.time.advance(0);
    expect(h.sans()).toEqual(['e4', 'e5']);
  });

  it('never plays an old game’s answer in a new game', async () => {
    h = botHarness();
    h.start('black');
    const old = h.asked[0];
    h.start('black');
    await old.play('g1f3');
    await h.asked[1].play('e2e4');
    await h.time.advance(0);
    expect(h.sans()).toEqual(['e4']);
  });
});

describe('when the engine fails', () => {
  it('says so, stops thinking and waits; a retry asks again and the game goes on', async () => {
    h = botHarness();
    h.start('white');
    h.bot.playHumanMove('e2e4');
    await h.asked[0].fail();
    await h.time.advance(0);
    expect(h.bot.engineError.value).toBe(ENGINE_DOWN);
    expect(h.bot.thinking.value).toBe(false);
    expect(h.asked.length).toBe(1);
    // Nothing was lost: the game is stored and waits on the bot's turn.
    expect(h.library()[0]).toMatchObject({ inProgress: true, pgn: '1. e4 *' });

    h.bot.retryBot();
    expect(h.bot.engineError.value).toBeNull();
    expect(h.bot.thinking.value).toBe(true);
    await h.asked[1].play('e7e5');
    await h.time.advance(0);
    expect(h.sans()).toEqual(['e4', 'e5']);
  });

  it.each([
    ['without a move', {}],
    ['with an illegal move', { uci: 'e2e5' }],
    ['with a move of the wrong side', { uci: 'e2e4' }],
  ])('treats an answer %s as a failure rather than waiting in silence', async (_, move) => {
    h = botHarness();
    h.start('white');
    h.bot.playHumanMove('d2d4');
    await h.asked[0].answer(move);
    await h.time.advance(0);
    expect(h.sans()).toEqual(['d4']);
    expect(h.bot.engineError.value).toBe(ENGINE_DOWN);
    expect(h.bot.thinking.value).toBe(false);
  });

  it('comes back after leaving the board and returning, without a retry button', async () => {
    h = botHarness();
    h.start('black');
    await h.asked[0].fail();
    await settle();
    h.onBoard.value = false;
    h.onBoard.value = true;
    expect(h.bot.engineError.value).toBeNull();
    await h.asked[1].play('e2e4');
    await h.time.advance(0);
    expect(h.sans()).toEqual(['e4']);
  });
});
