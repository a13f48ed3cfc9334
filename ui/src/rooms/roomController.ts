import { batch, computed, signal } from '@preact/signals';
import type { MoveSoundFlags } from '../board/moveSound';
import type { Side } from '../chess/side';
import type { SavedGame } from '../savedGames/library';
import { copyToClipboard } from '../platform/clipboard';
import { webSocketUrl } from '../server/client';
import {
  CLOSE_NO_REJOIN,
  parseServerFrame,
  type OpenRoomFields,
  type RoomAction,
  type RoomIdentity,
} from '../server/roomMessages';
import type { RoomState } from '../server/roomState';
import { roomRecord, roomRecordId } from './roomRecord';
import {
  cleanRoomCode,
  createRoomFields,
  isSeated,
  roomLink,
  roomSoundFlags,
  treeFromRoomMoves,
} from './roomRules';
import { askConfirm, type Confirm } from '../ui/ConfirmDialog';

/** The app's dialog for "Abandonner la partie ?". */
const resignQuestion: Confirm = (message) =>
  askConfirm({ message, confirmLabel: 'Abandonner', destructive: true });

export type { RoomState };

/** The part of a WebSocket the room dialogue uses; the browser's WebSocket has it. */
export interface RoomSocket {
  readonly readyState: number;
  send(data: string): void;
  close(code?: number, reason?: string): void;
  onopen: ((event: Event) => void) | null;
  onmessage: ((event: MessageEvent) => void) | null;
  onerror: ((event: Event) => void) | null;
  onclose: ((event: CloseEvent) => void) | null;
}

const OPEN = 1;
export const RECONNECT_DELAY_MS = 2000;
export const MAX_RECONNECT_DELAY_MS = 30_000;
/** Attempts in a row without a state after which the message says the server stays away. */
export const MAX_RECONNECTS = 15;
export const COPIED_MS = 2200;

/**
 * Wait before reconnection attempt `attempt` (1 for the first): 2 s, doubling up to 30 s.
 * The attempts go on for as long as the page is open.
 */
export function reconnectDelay(attempt: number): number {
  return Math.min(RECONNECT_DELAY_MS * 2 ** Math.max(0, attempt - 1), MAX_RECONNECT_DELAY_MS);
}

export const CONNECT_FAILED = 'Connexion au serveur impossible.';
export const RECONNECTING = 'Connexion perdue, reconnexion...';
export const STILL_OFFLINE =
  'Serveur toujours injoignable : nouvel essai toutes les 30 secondes. La partie reprendra où elle en était.';
export const COPY_BLOCKED = 'Copie bloquée par le navigateur : sélectionne le code à la main.';
export const NOT_CONNECTED = 'Connexion à la salle perdue : rejoins-la avec son code.';
export const RESIGN_QUESTION = 'Abandonner la partie ?';

export interface RoomDeps {
  serverBase: () => string;
  identity: () => RoomIdentity;
  /** The library record with this id, if any. */
  findGame: (id: string) => SavedGame | undefined;
  saveGames: (records: readonly SavedGame[]) => void;
  playSound: (flags: MoveSoundFlags) => void;
  /** Shows the room screen. */
  showRoom: () => void;
  /** A seat's first state of a game: the board turns to that side. */
  onSeat: (side: Side) => void;
  /** Whether resigning asks first (the `confirmResign` setting). */
  confirmResign: () => boolean;
  openSocket?: (url: string) => RoomSocket;
  confirm?: Confirm;
  copy?: (text: string) => Promise<boolean>;
  /** This page's origin and path, for the shared link. */
  page?: () => { origin: string; pathname: string };
  now?: () => number;
}

const browserSocket = (url: string): RoomSocket => new WebSocket(url);
const browserPage = () => ({ origin: location.origin, pathname: location.pathname });

class ConnectError extends Error {}
/** No socket was made at all, so no close event will follow. */
class UnopenedSocket extends ConnectError {}

/**
 * The online room: one WebSocket to the companion server, the last state it sent, and the
 * reconnection after a lost connection. The server referees everything; this side only sends
 * its player's moves and actions and keeps what the states say. Lives as long as the page, so
 * states keep arriving (sounds, library) while the player is on other screens.
 */
export class RoomController {
  readonly state = signal<RoomState | null>(null);
  /** Local time the state arrived; its clocks count from here. */
  readonly receivedAt = signal(0);
  readonly error = signal<string | null>(null);
  readonly copied = signal<'code' | 'link' | null>(null);
  /** The code typed on the home screen. */
  readonly typedCode = signal('');
  /** The room to rejoin after a lost connection: set while a game is unfinished. */
  readonly rejoinCode = signal<string | null>(null);
  readonly reconnects = signal(0);
  /** Bumped when a move made on the board will not come back in a state: the board resets. */
  readonly boardSync = signal(0);
  /**
   * Local time the connection to a running room was lost, until the next state: the clocks on
   * screen stop there, and the server's next state gives them again.
   */
  readonly lostAt = signal<number | null>(null);
  /** "Réessayer maintenant" has something to do: a room to rejoin, or a link that failed. */
  readonly canRetry = computed(
    () =>
      (this.lostAt.value !== null && this.rejoinCode.value !== null) ||
      (this.state.value === null && this.error.value !== null && this.lastOpen.value !== null),
  );
  /** The message that opened the current room dialogue, to try again after a failure. */
  private readonly lastOpen = signal<OpenRoomFields | null>(null);

  /** The shown tree in "multiplayer_match": empty before the first state. */
  readonly tree = computed(() => treeFromRoomMoves(this.state.value?.movesUci ?? []));

  private socket: RoomSocket | null = null;
  private connecting: Promise<RoomSocket> | null = null;
  private reconnectTimer: ReturnType<typeof setTimeout> | null = null;
  private copiedTimer: ReturnType<typeof setTimeout> | null = null;
  private disposed = false;

  private readonly openSocket: (url: string) => RoomSocket;
  private readonly confirm: Confirm;
  private readonly copyText: (text: string) => Promise<boolean>;
  private readonly page: () => { origin: string; pathname: string };
  private readonly now: () => number;

  constructor(private readonly deps: RoomDeps) {
    this.openSocket = deps.openSocket ?? browserSocket;
    this.confirm = deps.confirm ?? resignQuestion;
    this.copyText = deps.copy ?? copyToClipboard;
    this.page = deps.page ?? browserPage;
    this.now = deps.now ?? Date.now;
  }

  /** A new room with the time control at `timeIdx`. */
  createRoom(timeIdx: number): Promise<void> {
    return this.openRoom(createRoomFields(timeIdx));
  }

  /** Codes are sent trimmed and in capitals; a blank code does nothing. */
  joinRoom(code: string): Promise<void> {
    const roomCode = cleanRoomCode(code);
    if (!roomCode) return Promise.resolve();
    return this.openRoom({ type: 'join_room', roomCode });
  }

  /** Starts a room dialogue on the open socket, or a new one. */
  async openRoom(fields: OpenRoomFields): Promise<void> {
    this.stopReconnecting();
    batch(() => {
      this.error.value = null;
      this.state.value = null;
      this.rejoinCode.value = null;
      this.reconnects.value = 0;
      this.lostAt.value = null;
      this.lastOpen.value = fields;
    });
    this.deps.showRoom();
    try {
      const socket = await this.connectRoomSocket();
      socket.send(JSON.stringify({ ...this.deps.identity(), ...fields }));
    } catch (err) {
      this.error.value =
        err instanceof Error && err.message ? err.message : 'Connexion impossible.';
    }
  }

  /** The open socket, or a new one once it opens. */
  connectRoomSocket(): Promise<RoomSocket> {
    if (this.socket && this.socket.readyState === OPEN) return Promise.resolve(this.socket);
    if (this.socket && this.connecting) return this.connecting;
    const url = webSocketUrl(this.deps.serverBase());
    let socket: RoomSocket;
    try {
      socket = this.openSocket(url);
    } catch (err) {
      // A server address the browser cannot even try (the settings hold something else).
      console.error('WebSocket impossible', err);
      return Promise.reject(new UnopenedSocket(`Adresse du serveur invalide : ${url}`));
    }
    this.socket = socket;
    socket.onmessage = (event) => {
      if (this.socket === socket) this.onFrame(event.data);
    };
    socket.onclose = (event) => this.onClose(socket, event.code);
    const opened = new Promise<RoomSocket>((resolve, reject) => {
      socket.onopen = () => resolve(socket);
      socket.onerror = () => reject(new ConnectError(CONNECT_FAILED));
    });
    this.connecting = opened;
    const settle = () => {
      if (this.connecting === opened) this.connecting = null;
    };
    opened.then(settle, settle);
    return opened;
  }

  /** Sends an action with this window's session id; false when no socket is open. */
  sendRoomAction(action: RoomAction): boolean {
    const socket = this.socket;
    if (!socket || socket.readyState !== OPEN) return false;
    socket.send(JSON.stringify({ ...action, sessionId: this.deps.identity().sessionId }));
    return true;
  }

  /** A move made on the board: sent, never applied here; the next state shows it. */
  sendMove(uci: string): void {
    const state = this.state.peek();
    const sent =
      state !== null &&
      state.status === 'active' &&
      this.act({ type: 'make_move', roomCode: state.roomCode, uci });
    if (!sent) this.boardSync.value += 1;
  }

  async resign(): Promise<void> {
    const state = this.state.peek();
    if (!state || state.status !== 'active' || !isSeated(state)) return;
    if (this.deps.confirmResign() && !(await this.confirm(RESIGN_QUESTION))) return;
    // The game may have ended while the question was open.
    if (this.state.peek()?.status !== 'active') return;
    this.act({ type: 'resign', roomCode: state.roomCode });
  }

  rematch(): void {
    const state = this.state.peek();
    if (!state || state.status !== 'finished' || !isSeated(state)) return;
    if (state.rematchVotes[state.yourColor]) return;
    this.act({ type: 'rematch', roomCode: state.roomCode });
  }

  /** Copies the code or the link to join; the button says so for a moment. */
  async copy(what: 'code' | 'link'): Promise<void> {
    const code = this.state.peek()?.roomCode;
    if (!code) return;
    const copied = await this.copyText(what === 'code' ? code : roomLink(this.page(), code));
    if (!copied) {
      this.error.value = COPY_BLOCKED;
      return;
    }
    this.copied.value = what;
    if (this.copiedTimer !== null) clearTimeout(this.copiedTimer);
    this.copiedTimer = setTimeout(() => {
      this.copiedTimer = null;
      this.copied.value = null;
    }, COPIED_MS);
  }

  /**
   * "Réessayer maintenant": the next reconnection attempt at once, or the link or code that
   * failed to open, once more.
   */
  retryNow(): void {
    if (this.disposed || !this.canRetry.peek()) return;
    const rejoin = this.rejoinCode.peek();
    if (rejoin !== null) {
      if (this.socket !== null) return;
      this.stopReconnecting();
      this.attempt(rejoin);
      return;
    }
    const fields = this.lastOpen.peek();
    if (fields) void this.openRoom(fields);
  }

  /** Closes the socket for good (the page is going away). */
  dispose(): void {
    this.disposed = true;
    this.rejoinCode.value = null;
    for (const timer of [this.reconnectTimer, this.copiedTimer]) {
      if (timer !== null) clearTimeout(timer);
    }
    const socket = this.socket;
    this.socket = null;
    socket?.close();
  }

  /** An action that could not leave says why, unless a reconnection is already under way. */
  private act(action: RoomAction): boolean {
    if (this.sendRoomAction(action)) return true;
    if (this.rejoinCode.peek() === null) this.error.value = NOT_CONNECTED;
    return false;
  }

  private onFrame(data: unknown): void {
    const message = parseServerFrame(data);
    if (!message) return;
    if (message.type === 'error') {
      batch(() => {
        this.error.value = message.message;
        // A refused move was drawn by the board; put the pieces back.
        this.boardSync.value += 1;
      });
      return;
    }
    this.onState(message.state);
  }

  private onState(next: RoomState): void {
    const previous = this.state.peek();
    batch(() => {
      this.reconnects.value = 0;
      this.lostAt.value = null;
      this.rejoinCode.value = next.status === 'finished' ? null : next.roomCode;
      this.state.value = next;
      this.receivedAt.value = this.now();
      this.error.value = null;
    });
    const sound = roomSoundFlags(previous, next);
    if (sound) this.deps.playSound(sound);
    if (!isSeated(next)) return;
    if (
      !previous ||
      previous.gameId !== next.gameId ||
      previous.yourColor !== next.yourColor ||
      previous.roomCode !== next.roomCode
    ) {
      this.deps.onSeat(next.yourColor);
    }
    const record = roomRecord(
      next,
      this.deps.findGame(roomRecordId(next.gameId)),
      this.now(),
      this.tree.peek().toPgn(),
    );
    if (record) this.deps.saveGames([record]);
  }

  private onClose(socket: RoomSocket, code: number): void {
    // A socket replaced by a newer one has nothing more to say.
    if (this.socket !== socket || this.disposed) return;
    this.socket = null;
    if (code === CLOSE_NO_REJOIN) {
      // The room is gone: trying again cannot help.
      this.rejoinCode.value = null;
      this.lastOpen.value = null;
    }
    const rejoin = this.rejoinCode.peek();
    if (rejoin === null) {
      // Lost before the room ever answered: say so rather than wait forever.
      if (this.state.peek() === null && this.error.peek() === null)
        this.error.value = CONNECT_FAILED;
      return;
    }
    this.scheduleReconnect(rejoin);
  }

  private stopReconnecting(): void {
    if (this.reconnectTimer !== null) clearTimeout(this.reconnectTimer);
    this.reconnectTimer = null;
  }

  /** One more failed attempt (or the first loss): the next one after a growing wait. */
  private scheduleReconnect(rejoin: string): void {
    this.reconnects.value += 1;
    if (this.lostAt.peek() === null) this.lostAt.value = this.now();
    this.error.value = this.reconnects.peek() > MAX_RECONNECTS ? STILL_OFFLINE : RECONNECTING;
    this.stopReconnecting();
    this.reconnectTimer = setTimeout(() => {
      this.reconnectTimer = null;
      this.attempt(rejoin);
    }, reconnectDelay(this.reconnects.peek()));
  }

  private attempt(rejoin: string): void {
    if (this.rejoinCode.peek() !== rejoin || this.socket !== null || this.disposed) return;
    this.connectRoomSocket().then(
      (s) => {
        // Another room may have been opened while this one was connecting.
        if (this.rejoinCode.peek() !== rejoin) return;
        s.send(JSON.stringify({ ...this.deps.identity(), type: 'join_room', roomCode: rejoin }));
      },
      (err: unknown) => {
        // A socket that failed closes, which schedules the next attempt; one that could not
        // even be made never will, so this counts it.
        if (err instanceof UnopenedSocket && this.rejoinCode.peek() === rejoin && !this.disposed)
          this.scheduleReconnect(rejoin);
      },
    );
  }
}
