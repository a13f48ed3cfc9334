import { beforeEach, describe, expect, it } from 'vitest';
import {
  avatarColorOf,
  avatarIdOf,
  DEFAULT_SETTINGS,
  displayName,
  loadSettings,
  resetToDefaults,
  saveSettings,
  SETTINGS_KEY,
} from './settings';
import { resetStoreForTests } from '../platform/store';

beforeEach(() => {
  localStorage.clear();
  resetStoreForTests();
});

describe('loadSettings', () => {
  it('gives the defaults table when nothing usable is stored', () => {
    expect(loadSettings()).toEqual(DEFAULT_SETTINGS);
    expect(DEFAULT_SETTINGS).toMatchObject({
      name: 'Joueur',
      boardTheme: 'emerald',
      animationMs: 150,
      botElo: 1400,
      mpTimeIdx: 2,
      botDelayMs: 700,
      volume: 0.8,
      serverUrl: null,
      aiMode: 'server_dave',
      localOllamaUrl: 'http://127.0.0.1:11434',
      localModel: 'qwen3.5:9b',
      byokBaseUrl: 'https://api.openai.com/v1',
      byokModel: 'gpt-4o-mini',
    });
    for (const stored of ['[1,2]', '"Joueur"', 'null', '{oops']) {
      localStorage.setItem(SETTINGS_KEY, stored);
      expect(loadSettings()).toEqual(DEFAULT_SETTINGS);
    }
  });

  it('lays the stored record over the defaults, keeping unknown and odd fields as stored', () => {
    localStorage.setItem(
      SETTINGS_KEY,
      JSON.stringify({ name: 'Ana', volume: 0.3, botElo: '1800', futureField: 7 }),
    );
    const settings = loadSettings();
    expect(settings).toMatchObject({ name: 'Ana', volume: 0.3, botElo: '1800', futureField: 7 });
    expect(settings.autoQueen).toBe(false);
    expect(settings.byokModel).toBe('gpt-4o-mini');
  });

  it('round-trips through saveSettings', () => {
    const settings = { ...DEFAULT_SETTINGS, muted: true, serverUrl: 'http://10.0.0.2:4100' };
    expect(saveSettings(settings)).toBe(true);
    expect(loadSettings()).toEqual(settings);
  });
});

describe('profile helpers', () => {
  it('resetToDefaults keeps exactly the six profile fields', () => {
    const link = { username: 'ana', ratings: { blitz: 1500 }, syncedAt: 1 };
    const mine = {
      ...DEFAULT_SETTINGS,
      name: 'Ana',
      avatar: 'cat',
      avatarColor: 'rose',
      bio: 'Salut',
      favoriteOpening: 'Londres',
      chesscom: link,
      shareChessCom: false,
      volume: 0.1,
      boardTheme: 'ocean',
    };
    expect(resetToDefaults(mine)).toEqual({
      ...DEFAULT_SETTINGS,
      name: 'Ana',
      avatar: 'cat',
      avatarColor: 'rose',
      bio: 'Salut',
      favoriteOpening: 'Londres',
      chesscom: link,
    });
  });

  it.each([
    ['  Ana  ', 'Ana'],
    ['   ', 'Joueur'],
    ['', 'Joueur'],
  ])('displayName(%j) = %s', (name, shown) => {
    expect(displayName({ name })).toBe(shown);
  });

  it('falls back to the knight and amber for unknown ids', () => {
    expect(avatarIdOf('cat')).toBe('cat');
    expect(avatarIdOf('dragon')).toBe('knight');
    expect(avatarColorOf('violet')).toEqual({
      id: 'violet',
      background: '#8b5cf6',
      foreground: '#ffffff',
    });
    expect(avatarColorOf(3).id).toBe('amber');
  });
});
