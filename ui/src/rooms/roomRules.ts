// The online game's rules that need no socket: what to send, what a state means on screen.
import type { MoveSoundFlags } from '../board/moveSound';
import type { Side } from '../chess/side';
import { MoveTree } from '../chess/tree';
import { TIME_CONTROLS } from '../chess/timeControls';
import type { CreateRoomFields } from '../server/roomMessages';
import type { RoomState } from '../server/roomState';

export type EndReason = NonNullable<RoomState['reason']>;

export const END_REASON_TEXT: Record<EndReason, string> = {
  checkmate: 'échec et mat',
  stalemate: 'pat',
  timeout: 'temps écoulé',
  resign: 'abandon',
  insufficient: 'matériel insuffisant',
};

export const SIDE_NAME: Record<Side, string> = { white: 'Blancs', black: 'Noirs' };

/** The end reason as shown, or null for a reason this version does not know. */
export function reasonText(reason: string | undefined): string | null {
  return reason && Object.hasOwn(END_REASON_TEXT, reason)
    ? END_REASON_TEXT[reason as EndReason]
    : null;
}

const DEFAULT_ROOM_TIME_IDX = 2;
const NO_CLOCK_ROOM_SECONDS = 600;

/** "create_room" for the time control at `timeIdx`; a room always has a clock. */
export function createRoomFields(timeIdx: number): CreateRoomFields {
  const control = TIME_CONTROLS[timeIdx] ?? TIME_CONTROLS[DEFAULT_ROOM_TIME_IDX];
  const clocked = control.initialSeconds > 0;
  return {
    type: 'create_room',
    initialSeconds: clocked ? control.initialSeconds : NO_CLOCK_ROOM_SECONDS,
    incrementSeconds: clocked ? control.incrementSeconds : 0,
    preferredColor: 'random',
  };
}

/** Codes are sent trimmed and in capitals; empty means nothing to join. */
export function cleanRoomCode(code: string): string {
  return code.trim().toUpperCase();
}

/** The link a friend opens to join: this page's address with the code as its query. */
export function roomLink(page: { origin: string; pathname: string }, code: string): string {
  return `${page.origin}${page.pathname}?room=${encodeURIComponent(code)}`;
}

/** The one sound for a state that brings new moves; none for a first state. */
export function roomSoundFlags(previous: RoomState | null, next: RoomState): MoveSoundFlags | null {
  if (!previous || next.movesUci.length <= previous.movesUci.length) return null;
  const san = next.movesSan[next.movesSan.length - 1] ?? '';
  return {
    gameEnd: next.reason === 'checkmate',
    check: san.includes('+'),
    capture: san.includes('x'),
    castle: san.startsWith('O-O'),
  };
}

export const isSeated = (state: RoomState): state is RoomState & { yourColor: Side } =>
  state.yourColor !== 'spectator';

/** "Victoire des Blancs (échec et mat)", "Match nul (pat)"; a draw when no winner is named. */
export function resultLine(state: Pick<RoomState, 'winner' | 'reason'>): string {
  const head =
    state.winner === 'white' || state.winner === 'black'
      ? `Victoire des ${SIDE_NAME[state.winner]}`
      : 'Match nul';
  return `${head} (${reasonText(state.reason) ?? 'fin'})`;
}

export interface RematchButton {
  label: string;
  disabled: boolean;
}

/** The rematch button of a finished game, for a seated player. */
export function rematchButton(state: RoomState): RematchButton | null {
  if (state.status !== 'finished' || !isSeated(state)) return null;
  const mine = state.rematchVotes[state.yourColor];
  const theirs = state.rematchVotes[state.yourColor === 'white' ? 'black' : 'white'];
  if (mine) return { label: "En attente de l'adversaire (1/2)", disabled: true };
  if (theirs) return { label: 'Accepter la revanche', disabled: false };
  return { label: 'Proposer une revanche', disabled: false };
}

/** Replays the room's moves from the start; stops at the first move that does not play. */
export function treeFromRoomMoves(movesUci: readonly string[]): MoveTree {
  const tree = new MoveTree();
  for (const uci of movesUci) if (!tree.playUci(uci)) break;
  return tree;
}
