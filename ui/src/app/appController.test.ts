import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { PositionAnalysis } from '../chess/engine';
import { NEUTRAL_EVAL } from '../board/evalValue';
import type { MoveSoundFlags } from '../board/moveSound';
import { SETTINGS_KEY } from '../preferences/settings';
import { resetStoreForTests } from '../platform/store';
import { AppController, type AppOptions } from './appController';
import type { SavedGame } from '../savedGames/library';
import type { AnalysisRequest } from './liveAnalysis';
import type { PageAddress } from './navigation';
import { fakeSocketFactory } from '../rooms/testing/fakeRoomSocket';
import { ManualTime } from '../play/testing/manualTime';

interface Asked {
  fen: string;
  depth: number;
  sans: readonly string[];
  signal: AbortSignal;
  answer: (a: Partial<PositionAnalysis>) => void;
}

function setup(opts: Partial<AppOptions> & { search?: string } = {}) {
  const asked: Asked[] = [];
  const request: AnalysisRequest = (_base, fen, sans, depth, _multipv, signal) =>
    new Promise((resolve) =>
      asked.push({
        fen,
        depth,
        sans,
        signal,
        answer: (a) =>
          resolve({
            fen,
            turn: 'white',
            evalCpWhite: 0,
            mateWhite: null,
            winPercentWhite: 50,
            opening: null,
            lines: [],
            ...a,
          }),
      }),
    );
  const address: PageAddress & { search: string } = {
    search: opts.search ?? '',
    dropQuery() {
      address.search = '';
    },
  };
  const sounds: MoveSoundFlags[] = [];
  const botAsked: ((uci: string) => void)[] = [];
  const time = new ManualTime();
  const app = new AppController({
    address,
    requestAnalysis: request,
    requestReview: () => new Promise(() => {}),
    healthCheck: async () => false,
    playSound: (f) => sounds.push(f),
    playGameEnd: () => {},
    applySoundSettings: () => {},
    time,
    selectBotMove: () =>
      new Promise((resolve) =>
        botAsked.push((uci) =>
          resolve({ uci, san: '', evalCpWhite: 0, source: 'style_engine', flavorLine: 'Hop.' }),
        ),
      ),
    ...opts,
  });
  app.start();
  return { app, asked, address, sounds, botAsked, time };
}

const settle = () => new Promise((r) => setTimeout(r, 0));

let current: AppController | null = null;
beforeEach(() => {
  localStorage.clear();
  resetStoreForTests();
});
afterEach(() => {
  current?.dispose();
  current = null;
});

describe('evaluation bar value', () => {
  it('follows the analysis of the shown position and keeps the last value in between', async () => {
    const { app, asked } = setup();
    current = app;
    app.navigateTo('analysis');
    app.boardMove('e2e4');
    const e4 = asked.at(-1)!;
    expect(e4.depth).toBe(13);
    expect(e4.sans).toEqual(['e4']);
    e4.answer({ evalCpWhite: 40, winPercentWhite: 53.7 });
    await settle();
    expect(app.board.shownEval.value).toEqual({
      evalCpWhite: 40,
      mateWhite: null,
      winPercentWhite: 53.7,
    });

    // New position, no answer yet: the bar keeps its last value.
    app.boardMove('e7e5');
    // The older request is told to stop (a local search still finishes and answers).
    expect(e4.signal.aborted).toBe(true);
    expect(asked.at(-1)!.fen).toContain('4p3');
    expect(app.board.shownEval.value.evalCpWhite).toBe(40);

    // A late answer for another position never moves it, nor hides the shown one's.
    const e5 = asked.at(-1)!;
    e5.answer({ evalCpWhite: 25, winPercentWhite: 52.3 });
    await settle();
    e4.answer({ evalCpWhite: -300, winPercentWhite: 25 });
    await settle();
    expect(app.board.shownEval.value.evalCpWhite).toBe(25);
  });

  it('shows mate and neutral values on finished boards and resets for a new bot game', async () => {
    const { app } = setup();
    current = app;
    app.navigateTo('analysis');
    for (const uci of ['f2f3', 'e7e5', 'g2g4', 'd8h4']) app.boardMove(uci);
    expect(app.board.shownEval.value).toEqual({
      evalCpWhite: -10000,
      mateWhite: 0,
      winPercentWhite: 0,
    });
    expect(app.analysis.remembered.value.evalCpWhite).toBe(-10000);
    app.startBotGame('white');
    expect(app.mode.value).toBe('bot_match');
    expect(app.board.shownEval.value).toEqual(NEUTRAL_EVAL);
  });
});

describe('board moves', () => {
  it('plays on the analysis tree with one sound per legal move', () => {
    const { app, sounds } = setup();
    current = app;
    app.navigateTo('analysis');
    app.boardMove('e2e4');
    app.boardMove('e2e4'); // no white pawn on e2 any more, and Black to move
    app.boardMove('d7d5');
    app.boardMove('e4d5');
    expect(app.board.sanPath.value).toEqual(['e4', 'd5', 'exd5']);
    expect(sounds).toEqual([
      { gameEnd: false, check: false, capture: false, castle: false },
      { gameEnd: false, check: false, capture: false, castle: false },
      { gameEnd: false, check: false, capture: true, castle: false },
    ]);
    expect(app.board.boardInput.value.lastMove).toEqual(['e4', 'd5']);
    expect(app.board.material.value.white).toEqual(['pawn']);
    expect(app.board.material.value.balance).toBe(1);
    // Captured pieces follow the shown position when stepping back.
    app.analysis.goBack();
    expect(app.board.material.value).toEqual({ white: [], black: [], balance: 0 });
  });

  it('in a bot game analyses only on the player turn, at depth 10', async () => {
    const { app, asked, botAsked, time } = setup({ random: () => 0 });
    current = app;
    app.startBotGame('black');
    // The bot (White) is to move: nothing to analyse, and the board is frozen.
    const before = asked.length;
    expect(app.board.boardInput.value.movableColor).toBe('none');
    app.boardMove('e2e4');
    expect(app.board.sanPath.value).toEqual([]);
    expect(asked.length).toBe(before);
    botAsked[0]('e2e4');
    await time.advance(700);
    expect(app.board.sanPath.value).toEqual(['e4']);
    expect(asked.at(-1)!.depth).toBe(10);
    expect(app.board.boardInput.value.movableColor).toBe('black');
    expect(app.orientation.value).toBe('black');
  });
});

describe('navigation and start-up', () => {
  it('joins the room of a shared link at start and drops the query at the first navigation', async () => {
    const sockets = fakeSocketFactory();
    const { app, address } = setup({ search: '?room=pf-1234', openRoomSocket: sockets.open });
    current = app;
    expect(app.mode.value).toBe('multiplayer_match');
    sockets.last.open();
    await settle();
    expect(sockets.last.sent).toMatchObject([{ type: 'join_room', roomCode: 'PF-1234' }]);
    // Until the player moves on, a reload joins again.
    expect(address.search).toBe('?room=pf-1234');
    app.navigateTo('games');
    expect(address.search).toBe('');
  });

  it('resets the coach on entering analysis without a review only', () => {
    const { app } = setup();
    current = app;
    const counter = () => app.coach.requestCounter.value;
    const start = counter();
    app.navigateTo('analysis');
    expect(counter()).toBe(start + 1);
    app.navigateTo('home');
    app.analysis.review.value = { plies: [] } as never;
    app.navigateTo('analysis');
    expect(counter()).toBe(start + 1);
  });

  it('marks the server reachable from the health answers', async () => {
    let up = false;
    const check = vi.fn(async () => up);
    const { app } = setup({ healthCheck: check, healthIntervalMs: 20 });
    current = app;
    await settle();
    expect(app.online.value).toBe(false);
    up = true;
    await vi.waitFor(() => expect(app.online.value).toBe(true));
    // A new address restarts the poll against it.
    app.library.updateSettings({ serverUrl: 'http://10.1.2.3:4100' });
    await vi.waitFor(() =>
      expect(check).toHaveBeenCalledWith('http://10.1.2.3:4100', expect.anything()),
    );
  });

  it('starts from the stored settings and stores the sound toggle', () => {
    localStorage.setItem(SETTINGS_KEY, JSON.stringify({ name: '  ', muted: true }));
    resetStoreForTests();
    const { app } = setup();
    current = app;
    expect(app.displayName.value).toBe('Joueur');
    app.toggleSound();
    expect(JSON.parse(localStorage.getItem(SETTINGS_KEY)!).muted).toBe(false);
  });
});

describe('the bot game in the app', () => {
  const botSans = (app: AppController) => app.bot.tree.value.getPathToCurrent().map((n) => n.san);
  const play = async (ctx: ReturnType<typeof setup>, human: string, bot: string) => {
    ctx.app.boardMove(human);
    ctx.botAsked.at(-1)!(bot);
    await ctx.time.advance(700);
  };

  it('plays only on its board: leaving drops the answer, coming back asks again', async () => {
    const ctx = setup();
    current = ctx.app;
    const { app, botAsked, time } = ctx;
    app.library.updateSettings({ botTimeIdx: 1 });
    app.startBotGame('white');
    await play(ctx, 'e2e4', 'e7e5');
    app.boardMove('g1f3');
    app.navigateTo('home');
    botAsked[1]('b8c6');
    await time.advance(700);
    expect(botSans(app)).toEqual(['e4', 'e5', 'Nf3']);
    const { white, black } = app.bot.clocks.value;
    // "Reprendre" on the same game goes back to it as it was, clocks included.
    app.resumeBotGame(app.library.games.value[0]);
    expect(app.mode.value).toBe('bot_match');
    expect(app.bot.clocks.value).toMatchObject({ white, black });
    expect(botAsked).toHaveLength(3);
    botAsked[2]('g8f6');
    await time.advance(700);
    expect(botSans(app)).toEqual(['e4', 'e5', 'Nf3', 'Nf6']);
  });

  it('resumes another stored game anew: orientation, fresh coach, no clocks', () => {
    const { app } = setup();
    current = app;
    app.startBotGame('white');
    const coach = app.coach.requestCounter.value;
    app.resumeBotGame({
      id: 'bot_1_abcd',
      timestamp: 1,
      playedAt: '',
      mode: 'bot',
      whiteName: 'Bot Chaotique (900)',
      blackName: 'Joueur',
      resultLabel: 'En cours',
      inProgress: true,
      playerColor: 'black',
      bot: { elo: 900, playstyle: 'chaotic' },
      pgn: '1. e4 e5 2. Nf3 *',
    });
    expect(app.orientation.value).toBe('black');
    expect(app.coach.requestCounter.value).toBe(coach + 1);
    expect(app.bot.match.value).toMatchObject({ id: 'bot_1_abcd', elo: 900, timeIdx: 0 });
    expect(app.board.bars.value.white.name).toBe('Bot Chaotique');
  });

  it.each<[string, unknown, number, number | null]>([
    ['with the clocks its record holds', { timeIdx: 2, white: 95_300, black: 12_100 }, 2, 12_100],
    ['without a clock when the record holds none', undefined, 0, null],
    [
      'without a clock when the stored one is unusable',
      { timeIdx: 9, white: 1, black: 1 },
      0,
      null,
    ],
    ['without a clock when a time is negative', { timeIdx: 2, white: -5, black: 1 }, 0, null],
  ])('resumes a game after a restart %s', async (_, clock, timeIdx, black) => {
    const ctx = setup();
    current = ctx.app;
    const { app, time } = ctx;
    app.resumeBotGame({
      id: 'bot_3_abcd',
      timestamp: 3,
      playedAt: '',
      mode: 'bot',
      whiteName: 'Joueur',
      blackName: 'Bot Chaotique (900)',
      resultLabel: 'En cours',
      inProgress: true,
      playerColor: 'white',
      bot: { elo: 900, playstyle: 'chaotic' },
      pgn: '1. e4 e5 2. Nf3 *',
      ...(clock === undefined ? {} : { clock: clock as SavedGame['clock'] }),
    });
    expect(app.bot.match.value?.timeIdx).toBe(timeIdx);
    expect(app.bot.clocks.value.black).toBe(black);
    if (black === null) return;
    // Black thinks from the moment the game is back on the board.
    expect(app.bot.runningClock.value).toBe('black');
    await time.advance(1_000);
    ctx.botAsked.at(-1)!('b8c6');
    await time.advance(700);
    expect(app.bot.clocks.value.black).toBe(12_100 - 1_700 + 2_000);
    expect(app.library.games.value[0].clock).toEqual({
      timeIdx: 2,
      white: 95_300,
      black: 12_400,
    });
  });

  it('tells why a stored game cannot be resumed, until the next screen', () => {
    const { app } = setup();
    current = app;
    app.navigateTo('games');
    app.resumeBotGame({
      id: 'bot_2_abcd',
      timestamp: 2,
      playedAt: '',
      mode: 'bot',
      whiteName: 'Joueur',
      blackName: 'Bot',
      resultLabel: 'En cours',
      inProgress: true,
      bot: { elo: 900, playstyle: 'chaotic' },
      pgn: '1. e4 e5 2. Ke3 *',
    });
    expect(app.mode.value).toBe('games');
    expect(app.bot.resumeError.value).toMatch(/^Impossible de reprendre cette partie/);
    app.navigateTo('home');
    expect(app.bot.resumeError.value).toBeNull();
  });

  it('after the end: "Voir le bilan" opens the game with its record, "Revanche" swaps colours', async () => {
    const ctx = setup({ confirm: () => true });
    current = ctx.app;
    const { app } = ctx;
    app.startBotGame('white');
    await play(ctx, 'e2e4', 'e7e5');
    await app.bot.resign();
    app.reviewBotGame();
    expect(app.mode.value).toBe('analysis');
    expect(app.analysis.tree.value.getMainlineNodes().map((n) => n.san)).toEqual(['e4', 'e5']);
    expect(app.analysis.loading.value).toBe(true);

    app.library.updateSettings({ botElo: 2500, botPlaystyle: 'tricky' });
    app.rematch();
    expect(app.mode.value).toBe('bot_match');
    expect(app.bot.match.value).toMatchObject({
      humanColor: 'black',
      elo: 2500,
      playstyle: 'tricky',
    });
    expect(app.orientation.value).toBe('black');
  });

  it('"Voir le bilan" keeps the game\'s players and the player\'s side at the bottom', async () => {
    const ctx = setup({ confirm: () => true });
    current = ctx.app;
    const { app, time } = ctx;
    app.library.updateSettings({ name: 'Ana', botElo: 1200, botPlaystyle: 'chaotic' });
    app.startBotGame('black');
    ctx.botAsked.at(-1)!('e2e4');
    await time.advance(700);
    app.boardMove('e7e5');
    await app.bot.resign();
    // Another game stored later must not lend its side or names.
    app.library.upsertGames([
      { ...app.library.games.value[0], id: 'bot_9', timestamp: 9e12, playerColor: 'white' },
    ]);
    app.flip();
    app.reviewBotGame();
    expect(app.orientation.value).toBe('black');
    const bars = app.board.bars.value;
    expect([bars.white.name, bars.black.name]).toEqual(['Bot Chaotique (1200)', 'Ana']);
  });

  it('draws the hint on the board and clears it when the position changes', async () => {
    const ctx = setup();
    current = ctx.app;
    const { app, asked } = ctx;
    app.startBotGame('white');
    asked.at(-1)!.answer({
      lines: [
        {
          multipv: 1,
          evalCpWhite: 30,
          mateWhite: null,
          bestUci: 'd2d4',
          bestSan: 'd4',
          pvUci: ['d2d4'],
          pvSan: ['d4'],
        },
      ],
    });
    await settle();
    await app.bot.requestHint(2);
    expect(app.board.shapes.value).toEqual([{ orig: 'd2', dest: 'd4', brush: 'green' }]);
    expect(app.bot.hintText.value).toBe('Le pion d2 avance en d4.');
    app.boardMove('e2e4');
    expect(app.board.shapes.value).toEqual([]);
    expect(app.bot.hintText.value).toBeNull();
  });
});
