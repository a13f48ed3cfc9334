// The online room inside the main view's controller: screens, board, sounds and library.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { AppController } from '../app/appController';
import type { MoveSoundFlags } from '../board/moveSound';
import { resetStoreForTests } from '../platform/store';
import type { RoomState } from '../server/roomState';
import { fakeSocketFactory, roomStateFrame } from './testing/fakeRoomSocket';

let app: AppController | null = null;
beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  resetStoreForTests();
});
afterEach(() => {
  app?.dispose();
  app = null;
});

const settle = () => new Promise((r) => setTimeout(r, 0));

async function inRoom(state: Partial<RoomState> = {}) {
  const sockets = fakeSocketFactory();
  const sounds: MoveSoundFlags[] = [];
  app = new AppController({
    address: { search: '', dropQuery() {} },
    requestAnalysis: () => new Promise(() => {}),
    requestReview: () => new Promise(() => {}),
    healthCheck: async () => false,
    playSound: (f) => sounds.push(f),
    applySoundSettings: () => {},
    openRoomSocket: sockets.open,
  });
  app.start();
  app.library.updateSettings({ name: '   ', mpTimeIdx: 1 });
  app.createRoom();
  const socket = sockets.last;
  socket.open();
  await settle();
  const show = (over: Partial<RoomState>) => socket.receive(roomStateFrame({ ...state, ...over }));
  show({});
  return { app, socket, sockets, sounds, show };
}

const sent = (socket: { sent: Record<string, unknown>[] }) => socket.sent.map((m) => m.type);

describe('the online room in the app', () => {
  it('creates the room with the chosen control and who the player is', async () => {
    const { app, socket } = await inRoom();
    expect(app.mode.value).toBe('multiplayer_match');
    const [create] = socket.sent;
    expect(create).toMatchObject({
      type: 'create_room',
      initialSeconds: 60,
      incrementSeconds: 0,
      preferredColor: 'random',
      playerName: 'Joueur',
      appVersion: '0.5.1',
      profile: { avatar: 'knight', stats: { games: 0 } },
    });
    expect(create.clientId).toMatch(/^[0-9a-f]{24}$/);
    expect(create.sessionId).toBe(sessionStorage.getItem('pawnforge_session_id'));
  });

  it('sends board moves without playing them; the board follows the states', async () => {
    const { app, socket, show, sounds } = await inRoom({ yourColor: 'black' });
    expect(app.orientation.value).toBe('black');
    // White to move: the black player's board is frozen.
    expect(app.board.boardInput.value.movableColor).toBe('none');
    show({
      yourColor: 'black',
      movesUci: ['e2e4'],
      movesSan: ['e4'],
      clocks: { whiteMs: 58_000, blackMs: 60_000, activeColor: 'black' },
    });
    expect(app.board.boardInput.value.movableColor).toBe('black');
    app.boardMove('e7e5');
    expect(socket.sent.at(-1)).toMatchObject({ type: 'make_move', uci: 'e7e5' });
    expect(app.board.sanPath.value).toEqual(['e4']);
    expect(sounds).toHaveLength(1);
    show({ yourColor: 'black', movesUci: ['e2e4', 'e7e5'], movesSan: ['e4', 'e5'] });
    expect(app.board.sanPath.value).toEqual(['e4', 'e5']);
    expect(app.board.bars.value.black.badge).toBe('Toi');
    expect(sounds).toHaveLength(2);
  });

  it('keeps the room going on other screens and leads back to it', async () => {
    const { app, socket, sockets, show, sounds } = await inRoom({ yourColor: 'black' });
    app.openAnalysis('1. d4 d5 *');
    expect(app.orientation.value).toBe('white');
    show({ yourColor: 'black', movesUci: ['e2e4'], movesSan: ['e4'] });
    show({
      gameId: 'ffffffffffffffffffffffff',
      yourColor: 'white',
      movesUci: ['d2d4'],
      movesSan: ['d4'],
    });
    // Sounds and the library go on; the analysis board is left as it was.
    expect(sounds).toHaveLength(1);
    expect(app.orientation.value).toBe('white');
    expect(app.library.games.value.map((g) => g.id)).toEqual([
      'mp_ffffffffffffffffffffffff',
      'mp_0123456789abcdef01234567',
    ]);
    app.navigateTo('home');
    app.returnToRoom();
    expect(app.mode.value).toBe('multiplayer_match');
    expect(app.orientation.value).toBe('white');
    expect(sockets.sockets).toEqual([socket]);
    expect(sent(socket)).toEqual(['create_room']);
  });

  it('opens the finished game for review from its library record', async () => {
    const { app, show } = await inRoom();
    show({
      status: 'finished',
      winner: 'black',
      reason: 'checkmate',
      movesUci: ['f2f3', 'e7e5', 'g2g4', 'd8h4'],
      movesSan: ['f3', 'e5', 'g4', 'Qh4#'],
    });
    expect(app.library.games.value[0]).toMatchObject({
      playerResult: 'loss',
      resultLabel: 'échec et mat',
    });
    app.reviewRoomGame();
    expect(app.mode.value).toBe('analysis');
    const path = app.analysis.tree.value.getMainlineNodes().map((n) => n.san);
    expect(path).toEqual(['f3', 'e5', 'g4', 'Qh4#']);
  });

  it('keeps the room code in the address while its game runs, so a reload rejoins it', async () => {
    // The address bar: what a reload would start from.
    const bar = {
      search: '',
      dropQuery() {
        bar.search = '';
      },
      keepRoom(code: string) {
        bar.search = `?room=${code}`;
      },
    };
    const sockets = fakeSocketFactory();
    const open = () =>
      new AppController({
        address: bar,
        requestAnalysis: () => new Promise(() => {}),
        requestReview: () => new Promise(() => {}),
        healthCheck: async () => false,
        playSound: () => {},
        applySoundSettings: () => {},
        openRoomSocket: sockets.open,
      });
    app = open();
    app.start();
    app.createRoom();
    sockets.last.open();
    await settle();
    expect(bar.search).toBe('');
    sockets.last.receive(roomStateFrame({ status: 'waiting' }));
    expect(bar.search).toBe('?room=K7QX2M');
    // Other screens while the game runs keep it.
    app.navigateTo('analysis');
    expect(bar.search).toBe('?room=K7QX2M');

    // The reload: a new page, the same session, back in the room.
    app.dispose();
    app = open();
    app.start();
    expect(app.mode.value).toBe('multiplayer_match');
    sockets.last.open();
    await settle();
    expect(sockets.last.sent).toMatchObject([{ type: 'join_room', roomCode: 'K7QX2M' }]);

    // Once the game is over, leaving the room's screen leaves the room's address too.
    sockets.last.receive(roomStateFrame({ status: 'finished', winner: 'white', reason: 'resign' }));
    app.navigateTo('home');
    expect(bar.search).toBe('');
  });
});
