import { describe, expect, it, vi } from 'vitest';
import {
  activeTab,
  NavigationController,
  roomCodeFromQuery,
  type Mode,
  type PageAddress,
} from './navigation';

function fakeAddress(search: string): PageAddress & { drops: number } {
  const a = {
    search,
    drops: 0,
    dropQuery() {
      a.search = '';
      a.drops += 1;
    },
  };
  return a;
}

describe('NavigationController', () => {
  it('clears the room query on the first navigation only', () => {
    const address = fakeAddress('?room=PF-1234');
    expect(roomCodeFromQuery(address.search)).toBe('PF-1234');
    const nav = new NavigationController(address);
    nav.navigateTo('games');
    expect(address.search).toBe('');
    nav.navigateTo('home');
    expect(address.drops).toBe(1);
    expect(nav.mode.value).toBe('home');
  });

  it('runs the enter hook before the mode changes', () => {
    const seen: [Mode, Mode][] = [];
    const nav: NavigationController = new NavigationController(fakeAddress(''), (target) =>
      seen.push([target, nav.mode.value]),
    );
    nav.navigateTo('analysis');
    expect(seen).toEqual([['analysis', 'home']]);
  });

  it('flips the orientation both ways', () => {
    const nav = new NavigationController(fakeAddress(''), vi.fn());
    nav.flip();
    expect(nav.orientation.value).toBe('black');
    nav.flip();
    expect(nav.orientation.value).toBe('white');
  });
});

describe('address and tabs', () => {
  it.each([
    ['?room=PF-4821', 'PF-4821'],
    ['?x=1&room=ab12', 'ab12'],
    ['?room=', null],
    ['?room=%20%20', null],
    ['', null],
  ])('room code of %j is %j', (search, code) => {
    expect(roomCodeFromQuery(search)).toBe(code);
  });

  it.each<[Mode, string | null]>([
    ['home', 'home'],
    ['bot_match', 'home'],
    ['multiplayer_match', 'home'],
    ['analysis', 'analysis'],
    ['games', 'games'],
    ['chesscom_scanner', 'chesscom_scanner'],
    ['settings', null],
    ['profile', null],
  ])('%s lights tab %s', (mode, tab) => {
    expect(activeTab(mode)).toBe(tab);
  });
});
