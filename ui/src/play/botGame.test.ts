import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { Side } from '../chess/side';
import { savedGame } from '../savedGames/testing/libraryTestGames';
import { resetStoreForTests } from '../platform/store';
import { RESIGN_QUESTION } from './botGameController';
import { UNREADABLE_RECORD } from './replayRecord';
import { botHarness, type BotHarness } from './testing/botHarness';

let h: BotHarness;
beforeEach(() => {
  localStorage.clear();
  resetStoreForTests();
});
afterEach(() => h?.bot.dispose());

/** Plays the player's moves and the bot's answers, alternating, from the side to move. */
async function play(...ucis: string[]) {
  for (const uci of ucis) {
    if (h.bot.humanToMove.peek()) {
      expect(h.bot.playHumanMove(uci), uci).not.toBeNull();
    } else {
      await h.asked.at(-1)!.play(uci);
      await h.time.advance(0);
    }
  }
}

describe('the player’s move', () => {
  it('is refused on the bot’s turn, when illegal, and once the game has ended', async () => {
    h = botHarness();
    h.start('black');
    expect(h.bot.playHumanMove('e2e4')).toBeNull();
    await play('e2e4');
    expect(h.bot.playHumanMove('e7e4')).toBeNull();
    await play('e7e5');
    await h.bot.resign();
    await play('g1f3');
    expect(h.bot.playHumanMove('b8c6')).toBeNull();
    expect(h.sans()).toEqual(['e4', 'e5']);
  });

  it('plays one sound per move by the first rule that applies', async () => {
    h = botHarness();
    h.start('white', 'r3k3/8/8/8/8/8/8/R3K2R w KQq - 0 1');
    await play('e1g1', 'a8a1', 'f1a1', 'e8d7', 'a1a7');
    expect(h.sounds).toEqual(['castle', 'capture', 'capture', 'move', 'check']);
  });
});

describe('the library record', () => {
  it('is written after every move, never before the first, and keeps one entry', async () => {
    h = botHarness({ settings: { botElo: 1700, botPlaystyle: 'positional' } });
    h.start('white');
    expect(h.writes).toEqual([]);
    await play('e2e4');
    await play('e7e5', 'g1f3');
    const [record] = h.library();
    expect(h.library()).toHaveLength(1);
    expect(record).toEqual({
      id: h.bot.match.value!.id,
      timestamp: h.time.now(),
      playedAt: new Date(h.time.now()).toLocaleString('fr-FR'),
      mode: 'bot',
      whiteName: 'Zoé',
      blackName: 'Bot Positionnel / Classique (1700)',
      resultLabel: 'En cours',
      inProgress: true,
      playerColor: 'white',
      bot: { elo: 1700, playstyle: 'positional' },
      openingName: expect.stringMatching(/\S/),
      pgn: '1. e4 e5 2. Nf3 *',
    });
    expect(h.writes).toHaveLength(3);
    expect(record.id).toMatch(/^bot_1700000000000_[0-9a-z]{4}$/);
  });

  it('puts the player on Black’s side when the player has Black, with the set-up position', async () => {
    h = botHarness();
    h.start('black', '4k3/8/8/8/8/8/4P3/4K3 w - - 0 1');
    await play('e2e4');
    expect(h.library()[0]).toMatchObject({
      whiteName: 'Bot Équilibré (Humain) (1400)',
      blackName: 'Zoé',
      playerColor: 'black',
      pgn: '[SetUp "1"]\n[FEN "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"]\n\n1. e4 *',
    });
  });

  it('does not store a game that ends before any move', async () => {
    h = botHarness({ settings: { confirmResign: false } });
    h.start('white');
    await h.bot.resign();
    expect(h.bot.resultText.value).toBe('Abandon');
    expect(h.library()).toEqual([]);
  });
});

describe('the end of the game', () => {
  it.each<[string, string, Side, string, string, 'win' | 'loss' | 'draw', string]>([
    [
      'the player mates',
      '6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1',
      'white',
      'a1a8',
      'Échec et mat, victoire des Blancs',
      'win',
      'end:win',
    ],
    [
      'the bot mates (the rising figure all the same)',
      '6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1',
      'black',
      'a1a8',
      'Échec et mat, victoire des Blancs',
      'loss',
      'end:win',
    ],
    [
      'the player stalemates',
      'k7/8/1K6/8/8/8/8/2Q5 w - - 0 1',
      'white',
      'c1c7',
      'Pat',
      'draw',
      'move',
    ],
    [
      'the bot stalemates',
      'k7/8/1K6/8/8/8/8/2Q5 w - - 0 1',
      'black',
      'c1c7',
      'Pat',
      'draw',
      'move',
    ],
    [
      'the last piece is taken',
      '4k3/8/8/8/8/8/3r4/4K3 w - - 0 1',
      'white',
      'e1d2',
      'Matériel insuffisant',
      'draw',
      'capture',
    ],
  ])('%s', async (_, fen, color, uci, text, result, sound) => {
    h = botHarness();
    h.start(color, fen);
    await play(uci);
    expect(h.bot.resultText.value).toBe(text);
    expect(h.bot.finished.value).toBe(true);
    expect(h.sounds).toEqual([sound]);
    const record = h.library()[0];
    expect(record).toMatchObject({ resultLabel: text, playerResult: result });
    expect(record.inProgress).toBeUndefined();
    // Nothing moves any more.
    expect(h.asked.length).toBe(color === 'black' ? 1 : 0);
  });

  it('goes on through threefold repetition', async () => {
    h = botHarness();
    h.start('white');
    await play('g1f3', 'g8f6', 'f3g1', 'f6g8', 'g1f3', 'g8f6', 'f3g1', 'f6g8', 'g1f3');
    expect(h.bot.resultText.value).toBeNull();
    expect(h.asked.length).toBe(5);
  });
});

describe('resigning', () => {
  it.each([
    ['confirmed', true, true, ['Abandonner la partie ?']],
    ['without a question when confirmResign is off', false, true, []],
  ])('%s: ends the game as a loss', async (_, confirmResign, answer, dialogs) => {
    h = botHarness({ settings: { confirmResign } });
    h.setConfirm(answer);
    h.start('white');
    await play('e2e4', 'e7e5');
    await h.bot.resign();
    expect(h.dialogs).toEqual(dialogs);
    expect(h.bot.resultText.value).toBe('Abandon');
    expect(h.sounds.at(-1)).toBe('end:loss');
    expect(h.library()[0]).toMatchObject({ resultLabel: 'Abandon', playerResult: 'loss' });
  });

  it('changes nothing when the question is refused', async () => {
    h = botHarness();
    h.setConfirm(false);
    h.start('white');
    await play('e2e4', 'e7e5');
    const before = JSON.stringify(h.library());
    await h.bot.resign();
    expect(h.dialogs).toEqual([RESIGN_QUESTION]);
    expect(h.bot.resultText.value).toBeNull();
    expect(JSON.stringify(h.library())).toBe(before);
    expect(h.sounds).toEqual(['move', 'move']);
    await play('d2d4');
    expect(h.sans()).toEqual(['e4', 'e5', 'd4']);
  });
});

describe('taking back', () => {
  it.each<[string, Side, string[], string[], number]>([
    [
      'on the player’s turn: the bot’s reply and the move before it',
      'white',
      ['e2e4', 'e7e5', 'g1f3', 'b8c6'],
      ['e4', 'e5'],
      0,
    ],
    [
      'while the bot thinks: only the player’s last move',
      'white',
      ['e2e4', 'e7e5', 'g1f3'],
      ['e4', 'e5'],
      0,
    ],
    ['as Black on the player’s turn', 'black', ['e2e4', 'e7e5', 'g1f3'], ['e4'], 0],
    ['as Black back to the start: the bot moves again', 'black', ['e2e4'], [], 1],
  ])('%s', async (_, color, moves, left, askedAgain) => {
    h = botHarness();
    h.start(color);
    await play(...moves);
    const asked = h.asked.length;
    const pending = h.bot.thinking.value ? h.asked.at(-1)! : null;
    h.bot.takeBack();
    expect(h.sans()).toEqual(left);
    expect(h.bot.tree.value.current.children).toEqual([]);
    expect(h.asked.length - asked).toBe(askedAgain);
    if (pending) {
      await pending.play('b8c6');
      await h.time.advance(0);
      expect(h.sans()).toEqual(left);
      expect(h.bot.thinking.value).toBe(false);
    }
    if (left.length > 0) expect(h.library()[0].pgn).toBe(`1. ${left.join(' ')} *`);
  });

  it('does nothing at the start or after the end, and plays on after a take-back', async () => {
    h = botHarness({ settings: { confirmResign: false } });
    h.start('white');
    h.bot.takeBack();
    expect(h.bot.atStart.value).toBe(true);
    await play('e2e4', 'e7e5');
    h.bot.takeBack();
    await play('d2d4', 'd7d5');
    expect(h.library()[0].pgn).toBe('1. d4 d5 *');
    await h.bot.resign();
    h.bot.takeBack();
    expect(h.sans()).toEqual(['d4', 'd5']);
  });
});

describe('resuming a stored game', () => {
  const stored = savedGame('bot_1690000000000_q7x2', {
    timestamp: 1_690_000_000_000,
    playerColor: 'black',
    inProgress: true,
    bot: { elo: 2100, playstyle: 'grinder' },
    pgn: '1. e4 c5 2. Nf3 *',
  });

  it('restores its moves, Elo and style, plays on without clocks and updates its one record', async () => {
    h = botHarness({ settings: { botTimeIdx: 2, botElo: 800 } });
    localStorage.setItem('pawnforge_saved_games_v1', JSON.stringify([stored]));
    resetStoreForTests();
    expect(h.start('white', stored)).toBe(true);
    expect(h.bot.match.value).toMatchObject({
      id: stored.id,
      startedAt: stored.timestamp,
      humanColor: 'black',
      elo: 2100,
      playstyle: 'grinder',
      timeIdx: 0,
    });
    expect(h.sans()).toEqual(['e4', 'c5', 'Nf3']);
    expect(h.bot.clocks.value).toMatchObject({ white: null, black: null });
    await play('d7d6', 'd2d4');
    expect(h.asked[0].config.elo).toBe(2100);
    expect(h.bot.runningClock.value).toBeNull();
    expect(h.library()).toHaveLength(1);
    expect(h.library()[0]).toMatchObject({
      id: stored.id,
      timestamp: stored.timestamp,
      blackName: 'Zoé',
      whiteName: 'Bot Technicien de Finales (2100)',
      pgn: '1. e4 c5 2. Nf3 d6 3. d4 *',
      inProgress: true,
    });
  });

  it.each([
    ['an impossible move', '1. e4 e5 2. Ke3 *'],
    ['a bad FEN tag', '[SetUp "1"]\n[FEN "8/8/8 w - - 0 1"]\n\n1. e4 *'],
    ['a move that does not fit its FEN', '[FEN "4k3/8/8/8/8/8/8/4K3 w - - 0 1"]\n\n1. e4 *'],
    ['text that is no game', 'bonjour tout le monde'],
    ['no move at all', '*'],
  ])('refuses a record with %s and says so', async (_, pgn) => {
    h = botHarness();
    h.start('white');
    await play('e2e4');
    expect(h.start('white', { ...stored, pgn })).toBe(false);
    expect(h.bot.resumeError.value).toBe(UNREADABLE_RECORD);
    // The game in memory is untouched.
    expect(h.sans()).toEqual(['e4']);
  });

  it('ends a stored game that already stands at mate', () => {
    h = botHarness();
    h.start('white', { ...stored, playerColor: 'white', pgn: '1. f3 e5 2. g4 Qh4# *' });
    expect(h.bot.resultText.value).toBe('Échec et mat, victoire des Noirs');
    expect(h.library()[0]).toMatchObject({ playerResult: 'loss' });
    expect(h.asked).toEqual([]);
  });
});
