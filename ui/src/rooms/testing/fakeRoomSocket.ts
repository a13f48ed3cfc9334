// Tests only: a WebSocket stand-in the test drives by hand, and the states a server would send.
import type { RoomState } from '../../server/roomState';
import type { RoomSocket } from '../roomController';

export class FakeRoomSocket implements RoomSocket {
  readyState = 0;
  readonly sent: Record<string, unknown>[] = [];
  onopen: ((event: Event) => void) | null = null;
  onmessage: ((event: MessageEvent) => void) | null = null;
  onerror: ((event: Event) => void) | null = null;
  onclose: ((event: CloseEvent) => void) | null = null;

  constructor(readonly url: string) {}

  send(data: string): void {
    if (this.readyState !== 1) throw new Error('InvalidStateError: not open');
    this.sent.push(JSON.parse(data) as Record<string, unknown>);
  }

  /** The page closing it: the close event follows, as in a browser. */
  close(code = 1000): void {
    if (this.readyState >= 2) return;
    this.readyState = 3;
    this.onclose?.({ code } as CloseEvent);
  }

  open(): void {
    this.readyState = 1;
    this.onopen?.({} as Event);
  }

  /** A frame from the server: an object is sent as JSON, a string as it is. */
  receive(frame: unknown): void {
    const data = typeof frame === 'string' ? frame : JSON.stringify(frame);
    this.onmessage?.({ data } as MessageEvent);
  }

  /** The server ends the connection (1006 when it just went away). */
  drop(code = 1006): void {
    this.readyState = 3;
    this.onclose?.({ code } as CloseEvent);
  }

  /** A connection that never opens: error, then close. */
  fail(): void {
    this.readyState = 3;
    this.onerror?.({} as Event);
    this.onclose?.({ code: 1006 } as CloseEvent);
  }
}

/** Hands out fake sockets and keeps them in order of creation. */
export function fakeSocketFactory() {
  const sockets: FakeRoomSocket[] = [];
  return {
    sockets,
    open: (url: string) => {
      const socket = new FakeRoomSocket(url);
      sockets.push(socket);
      return socket;
    },
    get last(): FakeRoomSocket {
      const socket = sockets.at(-1);
      if (!socket) throw new Error('no socket opened');
      return socket;
    },
  };
}

/** A "room_state" frame: an active game, White to move, with these overrides. */
export function roomStateFrame(over: Partial<RoomState> = {}): Record<string, unknown> {
  const state: RoomState = {
    roomCode: 'K7QX2M',
    gameId: '0123456789abcdef01234567',
    status: 'active',
    yourColor: 'white',
    players: { white: 'Léa', black: 'Malo' },
    profiles: { white: null, black: null },
    movesUci: [],
    movesSan: [],
    clocks: { whiteMs: 180_000, blackMs: 180_000, activeColor: 'white' },
    winner: null,
    rematchVotes: { white: false, black: false },
    ...over,
  };
  return { type: 'room_state', ...state };
}
