// The room protocol on the companion server's WebSocket: what the interface sends and reads.
import type { PublicProfile } from './publicProfile';
import type { RoomState } from './roomState';

/** Who is asking; sent with every "create_room" and "join_room". */
export interface RoomIdentity {
  sessionId: string;
  clientId: string;
  appVersion: string;
  playerName: string;
  profile: PublicProfile;
}

export interface CreateRoomFields {
  type: 'create_room';
  initialSeconds: number;
  incrementSeconds: number;
  preferredColor: 'white' | 'black' | 'random';
}

export interface JoinRoomFields {
  type: 'join_room';
  roomCode: string;
}

/** The messages that open a room dialogue. */
export type OpenRoomFields = CreateRoomFields | JoinRoomFields;

/** Actions on the room of the current state; `sessionId` is added when sent. */
export type RoomAction =
  | { type: 'make_move'; roomCode: string; uci: string }
  | { type: 'resign'; roomCode: string }
  | { type: 'rematch'; roomCode: string };

/** Close code meaning "do not rejoin" (the room is gone). */
export const CLOSE_NO_REJOIN = 4403;

export type ServerMessage =
  { type: 'error'; message: string } | { type: 'room_state'; state: RoomState };

const isObject = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);
const isSide = (v: unknown) => v === 'white' || v === 'black';
const isTextList = (v: unknown): v is string[] =>
  Array.isArray(v) && v.every((s) => typeof s === 'string');
const isSidePair = (v: unknown, item: (x: unknown) => boolean) =>
  isObject(v) && item(v.white) && item(v.black);
const nameOrNull = (v: unknown) => v === null || typeof v === 'string';
const profileOrNull = (v: unknown) => v === null || isObject(v);
const msLeft = (v: unknown) => typeof v === 'number' && Number.isFinite(v);

/** A state the screens can draw without tripping over a missing field. */
function isRoomState(v: Record<string, unknown>): boolean {
  const clocks = v.clocks;
  return (
    typeof v.roomCode === 'string' &&
    typeof v.gameId === 'string' &&
    (v.status === 'waiting' || v.status === 'active' || v.status === 'finished') &&
    (isSide(v.yourColor) || v.yourColor === 'spectator') &&
    isSidePair(v.players, nameOrNull) &&
    isSidePair(v.profiles, profileOrNull) &&
    isTextList(v.movesUci) &&
    isTextList(v.movesSan) &&
    isObject(clocks) &&
    msLeft(clocks.whiteMs) &&
    msLeft(clocks.blackMs) &&
    isSide(clocks.activeColor) &&
    (v.winner === null || v.winner === undefined || isSide(v.winner) || v.winner === 'draw') &&
    isSidePair(v.rematchVotes, (b) => typeof b === 'boolean')
  );
}

/**
 * Reads one frame from the server. Anything that is not JSON, of another type, or not shaped
 * like its type is ignored (null).
 */
export function parseServerFrame(data: unknown): ServerMessage | null {
  if (typeof data !== 'string') return null;
  let value: unknown;
  try {
    value = JSON.parse(data);
  } catch {
    return null;
  }
  if (!isObject(value)) return null;
  if (value.type === 'error') {
    return typeof value.message === 'string' ? { type: 'error', message: value.message } : null;
  }
  if (value.type === 'room_state' && isRoomState(value)) {
    const state = { ...value, winner: value.winner ?? null } as Record<string, unknown>;
    delete state.type;
    return { type: 'room_state', state: state as unknown as RoomState };
  }
  return null;
}
