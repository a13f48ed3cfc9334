// The room dialogue against the real companion server on loopback: two RoomControllers (and a
// third with a wrong code) over the page's own WebSocket, so the interface and the server
// cannot drift apart on the messages. Skipped when the server has not been built
// (build/server/pawnforge-server, or PF_SERVER_BINARY).
import { effect, signal, type Signal } from '@preact/signals';
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { SavedGame } from '../savedGames/library';
import type { RoomState } from '../server/roomState';
import { RoomController, type RoomSocket } from './roomController';

const ROOT = resolve(__dirname, '..', '..', '..');
const SERVER = resolve(
  process.env.PF_SERVER_BINARY ??
    join(ROOT, process.env.PAWNFORGE_BUILD ?? 'build', 'server', 'pawnforge-server'),
);
const built = existsSync(SERVER);
const WAIT_MS = 20_000;

function freePort(): Promise<number> {
  return new Promise((ok, fail) => {
    const probe = createServer();
    probe.once('error', fail);
    probe.listen(0, '127.0.0.1', () => {
      const address = probe.address();
      const port = typeof address === 'object' && address ? address.port : 0;
      probe.close(() => ok(port));
    });
  });
}

function startServer(port: number, state: string): Promise<ChildProcess> {
  return new Promise((ok, fail) => {
    const child = spawn(
      SERVER,
      ['--port', String(port), '--bind', '127.0.0.1', '--engines', '1', '--state', state],
      { stdio: ['ignore', 'pipe', 'inherit'] },
    );
    let out = '';
    child.stdout!.on('data', (chunk: Buffer) => {
      out += chunk.toString();
      if (/http:\/\/localhost:\d+\//.test(out)) ok(child);
    });
    child.on('exit', (code) => fail(new Error(`server exited (${code}): ${out}`)));
  });
}

/** Resolves with `read()` once `ok` holds for it, as the signals it reads change. */
function until<T>(read: () => T, ok: (value: T) => boolean, what: string): Promise<T> {
  return new Promise((resolvePromise, reject) => {
    let stop: (() => void) | null = null;
    let done = false;
    const timer = setTimeout(() => {
      done = true;
      stop?.();
      reject(new Error(`still waiting for ${what}`));
    }, WAIT_MS);
    stop = effect(() => {
      const value = read();
      if (done || !ok(value)) return;
      done = true;
      clearTimeout(timer);
      queueMicrotask(() => stop?.());
      resolvePromise(value);
    });
    if (done) stop();
  });
}

interface Player {
  room: RoomController;
  saved: SavedGame[];
  /** Close codes of this player's sockets, in order. */
  closes: Signal<number[]>;
  state(what: string, ok: (s: RoomState) => boolean): Promise<RoomState>;
}

function player(base: string, n: number): Player {
  const saved: SavedGame[] = [];
  const closes = signal<number[]>([]);
  // One window: the same session on every message and every reconnection.
  const sessionId = `sess_test${n}_${Date.now().toString(36)}`;
  const room = new RoomController({
    serverBase: () => base,
    identity: () => ({
      sessionId,
      clientId: `${n}`.repeat(24),
      appVersion: '0.5.1',
      playerName: `Joueur ${n}`,
      profile: {
        avatar: 'knight',
        color: 'amber',
        bio: '',
        favoriteOpening: '',
        stats: { games: 0, wins: 0, draws: 0, losses: 0 },
      },
    }),
    findGame: (id) => saved.findLast((g) => g.id === id),
    saveGames: (records) => void saved.push(...records),
    playSound: () => {},
    showRoom: () => {},
    onSeat: () => {},
    confirmResign: () => false,
    openSocket: (url) => {
      const socket = new WebSocket(url);
      socket.addEventListener('close', (event) => (closes.value = [...closes.value, event.code]));
      return socket as RoomSocket;
    },
  });
  return {
    room,
    saved,
    closes,
    state: (what, ok) =>
      until(
        () => room.state.value,
        (s) => s !== null && ok(s),
        what,
      ) as Promise<RoomState>,
  };
}

describe.skipIf(!built)('rooms against the companion server', () => {
  let server: ChildProcess | null = null;
  let stateDir = '';
  let base = '';
  const players: Player[] = [];

  beforeAll(async () => {
    stateDir = mkdtempSync(join(tmpdir(), 'pf-rooms-'));
    const port = await freePort();
    server = await startServer(port, stateDir);
    base = `http://127.0.0.1:${port}`;
  });

  afterAll(async () => {
    for (const p of players) p.room.dispose();
    if (server && server.exitCode === null) {
      const exited = new Promise((ok) => server!.once('exit', ok));
      server.kill('SIGTERM');
      await exited;
    }
    rmSync(stateDir, { recursive: true, force: true });
  });

  it('create, join, a move, a refused move, resign, rematch', async () => {
    const host = player(base, 1);
    const guest = player(base, 2);
    players.push(host, guest);

    await host.room.createRoom(2);
    const waiting = await host.state('the new room', (s) => s.status === 'waiting');
    expect(waiting.roomCode).toMatch(/^[A-Z0-9]{4,12}$/);
    expect(host.room.rejoinCode.value).toBe(waiting.roomCode);

    // The guest types the code in lower case with spaces around it.
    await guest.room.joinRoom(`  ${waiting.roomCode.toLowerCase()} `);
    const active = await guest.state('the game', (s) => s.status === 'active');
    await host.state('the guest', (s) => s.status === 'active');
    expect(active.players).toEqual({ white: expect.any(String), black: expect.any(String) });
    const white = active.yourColor === 'white' ? guest : host;
    const black = white === guest ? host : guest;
    expect(black.room.state.value?.yourColor).toBe('black');

    white.room.sendMove('e2e4');
    for (const p of [white, black]) {
      const s = await p.state('1. e4', (st) => st.movesUci.length === 1);
      expect(s.movesSan).toEqual(['e4']);
      expect(s.clocks.activeColor).toBe('black');
    }
    // Both seats keep the game in their library.
    expect(white.saved.at(-1)).toMatchObject({ mode: 'multiplayer', inProgress: true });
    expect(black.saved.at(-1)?.id).toBe(white.saved.at(-1)?.id);

    // White again, out of turn: the server refuses it, the state stays and the board resets.
    const sync = white.room.boardSync.value;
    white.room.sendMove('d2d4');
    const refusal = await until(
      () => white.room.error.value,
      (e) => e !== null,
      'the refusal',
    );
    expect(refusal).toBe("Ce n'est pas ton tour.");
    expect(white.room.boardSync.value).toBe(sync + 1);
    expect(white.room.state.value?.movesUci).toEqual(['e2e4']);

    black.room.resign();
    for (const p of [white, black]) {
      const over = await p.state('the resignation', (s) => s.status === 'finished');
      expect(over).toMatchObject({ winner: 'white', reason: 'resign' });
      expect(p.room.rejoinCode.value).toBeNull();
    }
    expect(white.saved.at(-1)).toMatchObject({ playerResult: 'win', inProgress: false });
    expect(black.saved.at(-1)).toMatchObject({ playerResult: 'loss' });

    white.room.rematch();
    await black.state('the vote', (s) => s.rematchVotes.white);
    black.room.rematch();
    for (const p of [white, black]) {
      const next = await p.state('the rematch', (s) => s.gameId !== active.gameId);
      expect(next.status).toBe('active');
      expect(next.movesUci).toEqual([]);
    }
    expect(white.room.state.value?.yourColor).not.toBe(black.room.state.value?.yourColor);
    expect(host.closes.value).toEqual([]);
    expect(guest.closes.value).toEqual([]);
  });

  it('a room that does not exist ends with 4403: the error stays, no rejoin', async () => {
    const lost = player(base, 3);
    players.push(lost);
    await lost.room.joinRoom('ZZZZ99');
    await until(
      () => lost.closes.value.length,
      (n) => n > 0,
      'the close',
    );
    expect(lost.closes.value).toEqual([4403]);
    expect(lost.room.error.value).toMatch(/ZZZZ99 n'existe pas ou a été fermée/);
    expect(lost.room.rejoinCode.value).toBeNull();
    expect(lost.room.canRetry.value).toBe(false);
    expect(lost.room.lostAt.value).toBeNull();
  });
});
