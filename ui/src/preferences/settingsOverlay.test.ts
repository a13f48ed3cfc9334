import { describe, expect, it } from 'vitest';
import { DEFAULT_SETTINGS, type Settings } from './settings';
import { overlayBackupSettings } from './settingsOverlay';

const current: Settings = {
  ...DEFAULT_SETTINGS,
  name: 'Ana',
  boardTheme: 'ocean',
  botElo: 1800,
  volume: 0.4,
  serverUrl: 'http://10.0.0.2:4100',
  chesscom: { username: 'ana', ratings: { blitz: 1500 }, syncedAt: 1 },
};

describe('overlayBackupSettings', () => {
  it('lets fields present in the backup win and keeps the others', () => {
    // An older backup that lacks most fields.
    const next = overlayBackupSettings(current, { boardTheme: 'rose', muted: true });
    expect(next).toEqual({ ...current, boardTheme: 'rose', muted: true });
  });

  it.each<[string, unknown]>([
    ['name', 42],
    ['coordinates', 'oui'],
    ['animationMs', 30.5],
    ['animationMs', 900],
    ['notation', 'de'],
    ['botElo', '1800'],
    ['botElo', null],
    ['botPlaystyle', 'kamikaze'],
    ['botTimeIdx', 7],
    ['mpTimeIdx', 0],
    ['botDelayMs', 500],
    ['volume', 3],
    ['serverUrl', 4100],
    ['aiMode', 'telepathy'],
    ['chesscom', 'ana'],
    ['chesscom', { ratings: {} }],
    ['byokModel', ['gpt']],
    ['name', 'x'.repeat(1024 * 1024)],
    ['name', 'x'.repeat(33)],
    ['bio', 'x'.repeat(161)],
    ['favoriteOpening', 'x'.repeat(61)],
    ['serverUrl', 'javascript:alert(1)'],
    ['serverUrl', 'serveur-maison'],
    ['byokBaseUrl', 'file:///etc/passwd'],
    ['localOllamaUrl', 'data:text/html,x'],
    ['localOllamaUrl', `http://${'a'.repeat(3000)}.org`],
    ['pieceSet', 'x'.repeat(1024 * 1024)],
    ['__proto__', { muted: false }],
    ['constructor', 'x'],
  ])('%s = %j does not fit: the current value stays', (field, value) => {
    const next = overlayBackupSettings(current, { [field]: value, muted: true });
    expect(next).toEqual({ ...current, muted: true });
  });

  it.each<[string, unknown]>([
    ['serverUrl', null],
    ['chesscom', null],
    ['volume', 0],
    ['animationMs', 0],
    ['botPlaystyle', 'aggressive'],
    ['mpTimeIdx', 4],
    ['aiMode', 'byok_cloud'],
    ['name', 'x'.repeat(32)],
    ['serverUrl', 'https://chess.example.org'],
    ['byokBaseUrl', 'http://127.0.0.1:8080/v1'],
  ])('%s = %j fits and is taken', (field, value) => {
    expect(overlayBackupSettings(current, { [field]: value })).toEqual({
      ...current,
      [field]: value,
    });
  });

  it('takes fields this version does not know, and overlays nothing from a non-object', () => {
    expect(overlayBackupSettings(current, { pieceSet: 'alpha' })).toEqual({
      ...current,
      pieceSet: 'alpha',
    });
    for (const settings of [undefined, null, 'x', [1], 3]) {
      expect(overlayBackupSettings(current, settings)).toBe(current);
    }
  });
});
