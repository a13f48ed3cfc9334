import { signal } from '@preact/signals';
import type { Side } from '../chess/side';

export type Mode =
  | 'home'
  | 'analysis'
  | 'games'
  | 'chesscom_scanner'
  | 'profile'
  | 'settings'
  | 'bot_match'
  | 'multiplayer_match';

export type Tab = 'home' | 'analysis' | 'games' | 'chesscom_scanner';

/** Which header tab lights up; the two games count as "Jouer". */
export function activeTab(mode: Mode): Tab | null {
  switch (mode) {
    case 'home':
    case 'bot_match':
    case 'multiplayer_match':
      return 'home';
    case 'analysis':
    case 'games':
    case 'chesscom_scanner':
      return mode;
    default:
      return null;
  }
}

export function isBoardMode(mode: Mode): mode is 'analysis' | 'bot_match' | 'multiplayer_match' {
  return mode === 'analysis' || mode === 'bot_match' || mode === 'multiplayer_match';
}

/** The page address, as far as navigation needs it. */
export interface PageAddress {
  readonly search: string;
  /** Replaces the address by the same path without its query. */
  dropQuery(): void;
  /** Puts "?room={code}" in the address, so that a reload rejoins the room. */
  keepRoom?(code: string): void;
}

export function browserAddress(): PageAddress {
  return {
    get search() {
      return typeof location === 'undefined' ? '' : location.search;
    },
    dropQuery() {
      history.replaceState(history.state, '', location.pathname + location.hash);
    },
    keepRoom(code) {
      const query = `?room=${encodeURIComponent(code)}`;
      if (location.search === query) return;
      history.replaceState(history.state, '', location.pathname + query + location.hash);
    },
  };
}

/** The room code a shared link carries ("?room=PF-4821"), if any. */
export function roomCodeFromQuery(search: string): string | null {
  const code = new URLSearchParams(search).get('room');
  return code && code.trim() ? code : null;
}

/**
 * Mode and board orientation. `beforeEnter` runs just before a mode becomes current
 * (the main view resets the coach there when analysis opens without a review).
 */
export class NavigationController {
  readonly mode = signal<Mode>('home');
  readonly orientation = signal<Side>('white');

  constructor(
    private readonly address: PageAddress = browserAddress(),
    private readonly beforeEnter: (mode: Mode) => void = () => {},
  ) {}

  /** `keepQuery`: the room a link opened keeps its address (a reload rejoins) until the user moves on. */
  navigateTo(mode: Mode, keepQuery = false): void {
    // A room link has done its job once the user moves on; reloading must not rejoin.
    if (this.address.search && !keepQuery) this.address.dropQuery();
    this.beforeEnter(mode);
    this.mode.value = mode;
  }

  flip(): void {
    this.orientation.value = this.orientation.value === 'white' ? 'black' : 'white';
  }
}
