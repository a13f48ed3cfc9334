import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { MoveSoundFlags } from '../board/moveSound';
import type { Side } from '../chess/side';
import type { SavedGame } from '../savedGames/library';
import type { RoomState } from '../server/roomState';
import {
  CONNECT_FAILED,
  COPY_BLOCKED,
  NOT_CONNECTED,
  RECONNECTING,
  RESIGN_QUESTION,
  RoomController,
  STILL_OFFLINE,
  type RoomDeps,
} from './roomController';
import { fakeSocketFactory, roomStateFrame } from './testing/fakeRoomSocket';

const IDENTITY = {
  sessionId: 'sess_abcd1234_lq2x',
  clientId: '0123456789abcdef01234567',
  appVersion: '0.5.1',
  playerName: 'Léa',
  profile: {
    avatar: 'knight',
    color: 'amber',
    bio: '',
    favoriteOpening: '',
    stats: { games: 0, wins: 0, draws: 0, losses: 0 },
  },
};

function setup(over: Partial<RoomDeps> = {}) {
  const sockets = fakeSocketFactory();
  const library = new Map<string, SavedGame>();
  const sounds: MoveSoundFlags[] = [];
  const seats: Side[] = [];
  const saves: SavedGame[][] = [];
  let shown = 0;
  let clock = 1_000_000;
  const room = new RoomController({
    serverBase: () => 'http://127.0.0.1:4100/',
    identity: () => IDENTITY,
    findGame: (id) => library.get(id),
    saveGames: (records) => {
      saves.push([...records]);
      for (const r of records) library.set(r.id, r);
    },
    playSound: (flags) => sounds.push(flags),
    showRoom: () => shown++,
    onSeat: (side) => seats.push(side),
    confirmResign: () => false,
    openSocket: sockets.open,
    page: () => ({ origin: 'http://127.0.0.1:4173', pathname: '/' }),
    now: () => clock,
    ...over,
  });
  return {
    room,
    sockets,
    library,
    sounds,
    seats,
    saves,
    shown: () => shown,
    tick: (ms: number) => (clock += ms),
  };
}

type Ctx = ReturnType<typeof setup>;

/** Joins a room and lets the socket open; resolves once the join message is out. */
async function joined(ctx: Ctx, code = 'K7QX2M') {
  const pending = ctx.room.joinRoom(code);
  ctx.sockets.last.open();
  await pending;
  return ctx.sockets.last;
}

const moves = (uci: string[], san: string[]) => ({ movesUci: uci, movesSan: san });

let rooms: RoomController[] = [];
const track = (ctx: Ctx) => (rooms.push(ctx.room), ctx);
beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  for (const r of rooms) r.dispose();
  rooms = [];
  vi.useRealTimers();
});

describe('opening a room', () => {
  it.each([
    ['Blitz 3+2', 2, 180, 2],
    ['Bullet 1+0', 1, 60, 0],
    ['Rapide 10+0', 4, 600, 0],
    ['a control without clock', 0, 600, 0],
    ['an index naming no control (the default)', 42, 180, 2],
  ])('creates with %s: %i → %i s + %i s', async (_name, idx, initial, increment) => {
    const ctx = track(setup());
    const pending = ctx.room.createRoom(idx);
    expect(ctx.sockets.last.url).toBe('ws://127.0.0.1:4100/ws');
    ctx.sockets.last.open();
    await pending;
    expect(ctx.sockets.last.sent).toEqual([
      {
        ...IDENTITY,
        type: 'create_room',
        initialSeconds: initial,
        incrementSeconds: increment,
        preferredColor: 'random',
      },
    ]);
    expect(ctx.shown()).toBe(1);
  });

  it.each([
    ['  k7qx2m ', 'K7QX2M'],
    ['pf-4821', 'PF-4821'],
    ['\tAbC\n', 'ABC'],
  ])('joins %j as %j', async (typed, sent) => {
    const ctx = track(setup());
    const socket = await joined(ctx, typed);
    expect(socket.sent).toEqual([{ ...IDENTITY, type: 'join_room', roomCode: sent }]);
  });

  it('does nothing for a blank code', async () => {
    const ctx = track(setup());
    await ctx.room.joinRoom('   ');
    expect(ctx.sockets.sockets).toHaveLength(0);
    expect(ctx.shown()).toBe(0);
  });

  it('reuses the open socket and starts each dialogue from a clean slate', async () => {
    const ctx = track(setup());
    const socket = await joined(ctx);
    socket.receive(roomStateFrame());
    socket.receive({ type: 'error', message: 'Ce n’est pas ton tour.' });
    const pending = ctx.room.createRoom(2);
    expect(ctx.room.state.value).toBeNull();
    expect(ctx.room.error.value).toBeNull();
    expect(ctx.room.rejoinCode.value).toBeNull();
    await pending;
    expect(ctx.sockets.sockets).toHaveLength(1);
    expect(socket.sent.map((m) => m.type)).toEqual(['join_room', 'create_room']);
  });

  it('shows why it could not connect, and stays there', async () => {
    const ctx = track(setup());
    const pending = ctx.room.joinRoom('K7QX2M');
    ctx.sockets.last.fail();
    await pending;
    expect(ctx.room.error.value).toBe(CONNECT_FAILED);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(ctx.sockets.sockets).toHaveLength(1);
  });

  it('names a server address the browser refuses outright', async () => {
    const ctx = track(
      setup({
        openSocket: () => {
          throw new SyntaxError("Failed to construct 'WebSocket'");
        },
      }),
    );
    await ctx.room.createRoom(2);
    expect(ctx.room.error.value).toBe('Adresse du serveur invalide : ws://127.0.0.1:4100/ws');
  });

  it('says so when the connection ends before the room answered', async () => {
    const ctx = track(setup());
    const socket = await joined(ctx);
    socket.drop();
    expect(ctx.room.error.value).toBe(CONNECT_FAILED);
  });
});

describe('room states', () => {
  it('ignores frames that are not JSON, of another type or not shaped like a state', async () => {
    const ctx = track(setup());
    const socket = await joined(ctx);
    const noClocks = roomStateFrame();
    delete noClocks.clocks;
    for (const frame of [
      'pas du json',
      '[1,2]',
      { type: 'pong', ts: 1 },
      { type: 'error' },
      noClocks,
      roomStateFrame({ movesUci: 'e2e4' as never }),
      roomStateFrame({ yourColor: 'red' as never }),
    ]) {
      socket.receive(frame);
    }
    expect(ctx.room.state.value).toBeNull();
    expect(ctx.room.error.value).toBeNull();
  });

  it('shows a server error until the next state, and keeps the state it had', async () => {
    const ctx = track(setup());
    const socket = await joined(ctx);
    socket.receive(roomStateFrame());
    socket.receive({ type: 'error', message: 'Coup illégal : e2e5.' });
    expect(ctx.room.error.value).toBe('Coup illégal : e2e5.');
    expect(ctx.room.state.value?.roomCode).toBe('K7QX2M');
    socket.receive(roomStateFrame(moves(['e2e4'], ['e4'])));
    expect(ctx.room.error.value).toBeNull();
  });

  it('keeps the arrival time for the clocks and the code to rejoin while unfinished', async () => {
    const ctx = track(setup());
    const socket = await joined(ctx);
    socket.receive(roomStateFrame({ status: 'waiting' }));
    expect(ctx.room.receivedAt.value).toBe(1_000_000);
    expect(ctx.room.rejoinCode.value).toBe('K7QX2M');
    ctx.tick(1500);
    socket.receive(roomStateFrame({ status: 'finished', winner: 'black', reason: 'resign' }));
    expect(ctx.room.receivedAt.value).toBe(1_001_500);
    expect(ctx.room.rejoinCode.value).toBeNull();
    // A rematch makes the room active again: the code to rejoin is back.
    socket.receive(roomStateFrame({ gameId: 'ffffffffffffffffffffffff', yourColor: 'black' }));
    expect(ctx.room.rejoinCode.value).toBe('K7QX2M');
  });

  const plain = { gameEnd: false, check: false, capture: false, castle: false };
  it.each<[string, Partial<RoomState>, Partial<RoomState>, MoveSoundFlags | null]>([
    ['no new move', moves(['e2e4'], ['e4']), moves(['e2e4'], ['e4']), null],
    ['a plain move', moves([], []), moves(['e2e4'], ['e4']), plain],
    [
      'a capture',
      moves(['e2e4', 'd7d5'], ['e4', 'd5']),
      moves(['e2e4', 'd7d5', 'e4d5'], ['e4', 'd5', 'exd5']),
      { ...plain, capture: true },
    ],
    ['a check', moves([], []), moves(['e2e4'], ['Bb5+']), { ...plain, check: true }],
    ['castling', moves([], []), moves(['e1g1'], ['O-O-O']), { ...plain, castle: true }],
    [
      'a mate (game end, even with the check sign)',
      moves([], []),
      { ...moves(['d8h4'], ['Qxh4#']), status: 'finished', winner: 'black', reason: 'checkmate' },
      { gameEnd: true, check: false, capture: true, castle: false },
    ],
    [
      'two moves at once, after a reconnection',
      moves(['e2e4'], ['e4']),
      moves(['e2e4', 'e7e5', 'g1f3'], ['e4', 'e5', 'Nf3']),
      plain,
    ],
  ])('plays one sound for %s', async (_name, before, after, expected) => {
    const ctx = track(setup());
    const socket = await joined(ctx);
    socket.receive(roomStateFrame(before));
    socket.receive(roomStateFrame(after));
    expect(ctx.sounds).toEqual(expected ? [expected] : []);
  });

  it('plays no sound for a first state that already has moves, even after another room', async () => {
    const ctx = track(setup());
    const socket = await joined(ctx);
    socket.receive(roomStateFrame(moves(['e2e4'], ['e4'])));
    expect(ctx.sounds).toEqual([]);
    const pending = ctx.room.joinRoom('ZZ9Z9Z');
    await pending;
    socket.receive(
      roomStateFrame({ roomCode: 'ZZ9Z9Z', ...moves(['e2e4', 'e7e5'], ['e4', 'e5']) }),
    );
    expect(ctx.sounds).toEqual([]);
  });

  it('turns the board to the seat on the first state of each game only', async () => {
    const ctx = track(setup());
    const socket = await joined(ctx);
    socket.receive(roomStateFrame({ status: 'waiting', yourColor: 'black' }));
    socket.receive(roomStateFrame({ yourColor: 'black', ...moves(['e2e4'], ['e4']) }));
    socket.receive(roomStateFrame({ gameId: 'ffffffffffffffffffffffff', yourColor: 'white' }));
    expect(ctx.seats).toEqual(['black', 'white']);
  });

  it('changes neither the board nor the library for a spectator', async () => {
    const ctx = track(setup());
    const socket = await joined(ctx);
    socket.receive(roomStateFrame({ yourColor: 'spectator', ...moves(['e2e4'], ['e4']) }));
    socket.receive(
      roomStateFrame({
        yourColor: 'spectator',
        status: 'finished',
        winner: 'white',
        reason: 'resign',
        ...moves(['e2e4'], ['e4']),
      }),
    );
    expect(ctx.seats).toEqual([]);
    expect(ctx.saves).toEqual([]);
    expect(ctx.room.state.value?.yourColor).toBe('spectator');
  });

  it('keeps one library record per game, updated in place with its first time and accuracy', async () => {
    const ctx = track(setup());
    const socket = await joined(ctx);
    socket.receive(roomStateFrame({ status: 'waiting', players: { white: 'Léa', black: null } }));
    expect(ctx.saves).toEqual([]);
    const opening = moves(['e2e4', 'e7e5', 'g1f3'], ['e4', 'e5', 'Nf3']);
    socket.receive(roomStateFrame(opening));
    const id = 'mp_0123456789abcdef01234567';
    const first = ctx.library.get(id)!;
    expect(first).toMatchObject({
      id,
      timestamp: 1_000_000,
      mode: 'multiplayer',
      whiteName: 'Léa',
      blackName: 'Malo',
      resultLabel: 'Non terminée',
      playerColor: 'white',
      inProgress: true,
      pgn: '1. e4 e5 2. Nf3 *',
    });
    expect(first.playerResult).toBeUndefined();
    expect(first.openingName).toMatch(/./);
    // A review done meanwhile stored its accuracy in the record.
    ctx.library.set(id, { ...first, accuracy: { white: 91, black: 64 } });
    ctx.tick(60_000);
    socket.receive(
      roomStateFrame({
        ...moves(['e2e4', 'e7e5', 'g1f3', 'd8h4', 'f3h4'], ['e4', 'e5', 'Nf3', 'Qh4', 'Nxh4']),
        status: 'finished',
        winner: 'white',
        reason: 'resign',
      }),
    );
    expect(ctx.saves.flat().map((r) => r.id)).toEqual([id, id]);
    expect(ctx.library.get(id)).toMatchObject({
      timestamp: 1_000_000,
      playedAt: first.playedAt,
      accuracy: { white: 91, black: 64 },
      resultLabel: 'abandon',
      playerResult: 'win',
      inProgress: false,
      pgn: '1. e4 e5 2. Nf3 Qh4 3. Nxh4 *',
    });
  });
});

describe('reconnection', () => {
  async function inGame(ctx: Ctx) {
    const socket = await joined(ctx);
    socket.receive(roomStateFrame(moves(['e2e4'], ['e4'])));
    return socket;
  }

  it('rejoins the same room with the same session after 2 s, and the clocks wait for it', async () => {
    const ctx = track(setup());
    const socket = await inGame(ctx);
    ctx.tick(5000);
    socket.drop();
    expect(ctx.room.error.value).toBe(RECONNECTING);
    expect(ctx.room.lostAt.value).toBe(1_005_000);
    expect(ctx.room.canRetry.value).toBe(true);
    await vi.advanceTimersByTimeAsync(1999);
    expect(ctx.sockets.sockets).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(ctx.sockets.sockets).toHaveLength(2);
    ctx.sockets.last.open();
    await vi.advanceTimersByTimeAsync(0);
    expect(ctx.sockets.last.sent).toEqual([{ ...IDENTITY, type: 'join_room', roomCode: 'K7QX2M' }]);
    ctx.sockets.last.receive(roomStateFrame(moves(['e2e4', 'e7e5'], ['e4', 'e5'])));
    expect(ctx.room.error.value).toBeNull();
    expect(ctx.room.reconnects.value).toBe(0);
    expect(ctx.room.lostAt.value).toBeNull();
    expect(ctx.room.canRetry.value).toBe(false);
  });

  /** Lets `count` reconnection attempts fail in a row; returns the waits before each. */
  async function failAttempts(ctx: Ctx, count: number) {
    const waits: number[] = [];
    for (let i = 0; i < count; i++) {
      const before = ctx.sockets.sockets.length;
      let waited = 0;
      while (ctx.sockets.sockets.length === before) {
        await vi.advanceTimersByTimeAsync(1000);
        waited += 1000;
        if (waited > 60_000) throw new Error('no attempt within a minute');
      }
      waits.push(waited);
      ctx.sockets.last.fail();
    }
    return waits;
  }

  it('waits 2 s, then longer up to 30 s, and never gives up while the page is open', async () => {
    const ctx = track(setup());
    const socket = await inGame(ctx);
    socket.drop();
    const waits = await failAttempts(ctx, 14);
    expect(waits.slice(0, 6)).toEqual([2000, 4000, 8000, 16_000, 30_000, 30_000]);
    expect(ctx.room.error.value).toBe(RECONNECTING);
    await failAttempts(ctx, 20);
    expect(ctx.room.error.value).toBe(STILL_OFFLINE);
    // The server is back: the next attempt rejoins and the game goes on.
    await vi.advanceTimersByTimeAsync(30_000);
    ctx.sockets.last.open();
    await vi.advanceTimersByTimeAsync(0);
    expect(ctx.sockets.last.sent.map((m) => m.type)).toEqual(['join_room']);
    ctx.sockets.last.receive(roomStateFrame(moves(['e2e4'], ['e4'])));
    expect(ctx.room.error.value).toBeNull();
  });

  it('a socket that cannot even be made during a reconnection counts as a failed attempt', async () => {
    let refuse = false;
    const made = fakeSocketFactory();
    const ctx = track(
      setup({
        openSocket: (url) => {
          if (refuse) throw new SyntaxError("Failed to construct 'WebSocket'");
          return made.open(url);
        },
      }),
    );
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const pending = ctx.room.joinRoom('K7QX2M');
    made.last.open();
    await pending;
    made.last.receive(roomStateFrame(moves(['e2e4'], ['e4'])));
    refuse = true;
    made.last.drop();
    await vi.advanceTimersByTimeAsync(2000);
    expect(ctx.room.reconnects.value).toBe(2);
    expect(ctx.room.error.value).toBe(RECONNECTING);
    await vi.advanceTimersByTimeAsync(4000);
    expect(ctx.room.reconnects.value).toBe(3);
    refuse = false;
    await vi.advanceTimersByTimeAsync(8000);
    expect(made.sockets).toHaveLength(2);
    made.last.open();
    await vi.advanceTimersByTimeAsync(0);
    made.last.receive(roomStateFrame(moves(['e2e4'], ['e4'])));
    expect(ctx.room.error.value).toBeNull();
  });

  it('"Réessayer maintenant" tries at once, then the schedule goes on', async () => {
    const ctx = track(setup());
    const socket = await inGame(ctx);
    socket.drop();
    await failAttempts(ctx, 5);
    ctx.room.retryNow();
    expect(ctx.sockets.sockets).toHaveLength(7);
    // A second press while that attempt is under way does not open another socket.
    ctx.room.retryNow();
    expect(ctx.sockets.sockets).toHaveLength(7);
    ctx.sockets.last.open();
    await vi.advanceTimersByTimeAsync(0);
    expect(ctx.sockets.last.sent.map((m) => m.roomCode)).toEqual(['K7QX2M']);
  });

  it('"Réessayer maintenant" after a link that could not connect tries the same code again', async () => {
    const ctx = track(setup());
    const pending = ctx.room.joinRoom('af8435');
    ctx.sockets.last.fail();
    await pending;
    expect(ctx.room.error.value).toBe(CONNECT_FAILED);
    expect(ctx.room.canRetry.value).toBe(true);
    ctx.room.retryNow();
    ctx.sockets.last.open();
    await vi.advanceTimersByTimeAsync(0);
    expect(ctx.sockets.last.sent).toEqual([{ ...IDENTITY, type: 'join_room', roomCode: 'AF8435' }]);
    expect(ctx.room.error.value).toBeNull();
  });

  it('counts again from zero after each state', async () => {
    const ctx = track(setup());
    const socket = await inGame(ctx);
    socket.drop();
    await failAttempts(ctx, 10);
    await vi.advanceTimersByTimeAsync(30_000);
    ctx.sockets.last.open();
    await vi.advanceTimersByTimeAsync(0);
    ctx.sockets.last.receive(roomStateFrame(moves(['e2e4'], ['e4'])));
    ctx.sockets.last.drop();
    // The schedule starts again at 2 s.
    const waits = await failAttempts(ctx, 14);
    expect(waits.slice(0, 2)).toEqual([2000, 4000]);
    expect(ctx.room.error.value).toBe(RECONNECTING);
  });

  it.each([
    ['a 4403 close', 4403, {}],
    [
      'a loss after the game finished',
      1006,
      { status: 'finished', winner: 'black', reason: 'timeout' },
    ],
  ] as const)('does not rejoin after %s and shows nothing by itself', async (_n, code, over) => {
    const ctx = track(setup());
    const socket = await inGame(ctx);
    socket.receive(roomStateFrame({ ...moves(['e2e4'], ['e4']), ...over }));
    socket.drop(code);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(ctx.sockets.sockets).toHaveLength(1);
    expect(ctx.room.error.value).toBeNull();
  });

  it('drops a pending attempt when another room is opened meanwhile', async () => {
    const ctx = track(setup());
    const socket = await inGame(ctx);
    socket.drop();
    const pending = ctx.room.createRoom(2);
    ctx.sockets.last.open();
    await pending;
    await vi.advanceTimersByTimeAsync(10_000);
    expect(ctx.sockets.sockets).toHaveLength(2);
    expect(ctx.sockets.last.sent.map((m) => m.type)).toEqual(['create_room']);
  });

  it('ignores the close of a socket that was already replaced', async () => {
    const ctx = track(setup());
    const first = await inGame(ctx);
    (first as { readyState: number }).readyState = 2; // closing
    const pending = ctx.room.joinRoom('K7QX2M');
    ctx.sockets.last.open();
    await pending;
    ctx.sockets.last.receive(roomStateFrame(moves(['e2e4'], ['e4'])));
    first.drop();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(ctx.room.error.value).toBeNull();
    expect(ctx.sockets.sockets).toHaveLength(2);
  });
});

describe('actions', () => {
  it('sends a board move with the session and the room, and changes nothing until the state', async () => {
    const ctx = track(setup());
    const socket = await joined(ctx);
    socket.receive(roomStateFrame());
    ctx.room.sendMove('e2e4');
    expect(socket.sent.at(-1)).toEqual({
      type: 'make_move',
      roomCode: 'K7QX2M',
      uci: 'e2e4',
      sessionId: IDENTITY.sessionId,
    });
    expect(ctx.room.tree.value.getPathToCurrent()).toHaveLength(0);
    expect(ctx.room.boardSync.value).toBe(0);
    // Refused: the board puts the piece back.
    socket.receive({ type: 'error', message: 'Ce n’est pas ton tour.' });
    expect(ctx.room.boardSync.value).toBe(1);
  });

  it('sends nothing without a socket, puts the piece back and says why', async () => {
    const ctx = track(setup());
    const socket = await joined(ctx);
    socket.receive(roomStateFrame({ status: 'finished', winner: 'white', reason: 'resign' }));
    socket.drop();
    expect(ctx.room.sendRoomAction({ type: 'rematch', roomCode: 'K7QX2M' })).toBe(false);
    ctx.room.rematch();
    expect(ctx.room.error.value).toBe(NOT_CONNECTED);
    ctx.room.sendMove('e2e4');
    expect(ctx.room.boardSync.value).toBe(1);
  });

  it('keeps the reconnection message when a move cannot leave during a reconnection', async () => {
    const ctx = track(setup());
    const socket = await joined(ctx);
    socket.receive(roomStateFrame());
    socket.drop();
    ctx.room.sendMove('e2e4');
    expect(ctx.room.error.value).toBe(RECONNECTING);
    expect(ctx.room.boardSync.value).toBe(1);
  });

  it.each([
    ['asks and stops when refused', true, false, 1],
    ['asks and resigns when confirmed', true, true, 1],
    ['resigns at once with the question turned off', false, false, 0],
  ])('resigning %s', async (_n, confirmResign, answer, asked) => {
    const confirm = vi.fn(() => answer);
    const ctx = track(setup({ confirmResign: () => confirmResign, confirm }));
    const socket = await joined(ctx);
    socket.receive(roomStateFrame());
    await ctx.room.resign();
    expect(confirm).toHaveBeenCalledTimes(asked);
    if (asked) expect(confirm).toHaveBeenCalledWith(RESIGN_QUESTION);
    const resigned = socket.sent.some((m) => m.type === 'resign');
    expect(resigned).toBe(!confirmResign || answer);
  });

  it('votes for a rematch only once the game is over, and only from a seat', async () => {
    const ctx = track(setup());
    const socket = await joined(ctx);
    socket.receive(roomStateFrame());
    ctx.room.rematch();
    socket.receive(roomStateFrame({ status: 'finished', winner: 'black', reason: 'timeout' }));
    ctx.room.rematch();
    socket.receive(
      roomStateFrame({
        yourColor: 'spectator',
        status: 'finished',
        winner: 'black',
        reason: 'timeout',
      }),
    );
    ctx.room.rematch();
    ctx.room.resign();
    expect(socket.sent.filter((m) => m.type !== 'join_room')).toEqual([
      { type: 'rematch', roomCode: 'K7QX2M', sessionId: IDENTITY.sessionId },
    ]);
  });
});

describe('copying the code and the link', () => {
  it.each([
    ['code', 'K7QX2M'],
    ['link', 'http://127.0.0.1:4173/?room=K7QX2M'],
  ] as const)('copies the %s and says so for 2200 ms', async (what, text) => {
    const copy = vi.fn(async () => true);
    const ctx = track(setup({ copy }));
    const socket = await joined(ctx);
    socket.receive(roomStateFrame());
    await ctx.room.copy(what);
    expect(copy).toHaveBeenCalledWith(text);
    expect(ctx.room.copied.value).toBe(what);
    await vi.advanceTimersByTimeAsync(2199);
    expect(ctx.room.copied.value).toBe(what);
    await vi.advanceTimersByTimeAsync(1);
    expect(ctx.room.copied.value).toBeNull();
  });

  it('tells the user to select the code when the browser blocks the copy', async () => {
    const ctx = track(setup({ copy: async () => false }));
    const socket = await joined(ctx);
    socket.receive(roomStateFrame());
    await ctx.room.copy('link');
    expect(ctx.room.error.value).toBe(COPY_BLOCKED);
    expect(ctx.room.copied.value).toBeNull();
  });
});
