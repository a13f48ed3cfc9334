// In-page half of the restore benchmark, in desktop mode (the driver installs the host bridge
// before the page's scripts): a 20,000-game backup document restored into an empty library, and
// the baseline of one JSON.parse plus one store write of the same text.
import PGN from './fixtures/game-60-moves.pgn?raw';
import { createLibraryController } from '../src/savedGames/libraryController';
import type { SavedGame } from '../src/savedGames/library';
import { restoreBackup } from '../src/backup/backup';
import { backupText } from '../src/backup/backupDocument';
import { browserBackupPlatform } from '../src/backup/backupPlatform';
import { DEFAULT_SETTINGS } from '../src/preferences/settings';
import { whenWritesSettled, writeValueText } from '../src/platform/store';

const GAMES = 20000;
const BASE = 1_700_000_000_000;

function record(i: number): SavedGame {
  const t = BASE + i * 60_000;
  return {
    id: `bot_${t}_${(i % 1296).toString(36).padStart(2, '0')}`,
    timestamp: t,
    playedAt: new Date(t).toLocaleString('fr-FR'),
    mode: 'bot',
    whiteName: 'Joueur',
    blackName: 'Bot Équilibré (1400)',
    resultLabel: 'Victoire',
    playerResult: 'win',
    playerColor: 'white',
    bot: { elo: 1400, playstyle: 'human_balanced' },
    openingName: 'Ouverture Anglaise',
    accuracy: { white: 84.2, black: 77.9 },
    pgn: `${PGN} {${i}}`,
  };
}

const text = backupText(
  { ...DEFAULT_SETTINGS, boardTheme: 'ocean' },
  Array.from({ length: GAMES }, (_, i) => record(GAMES - i)),
);
const file = new Blob([text], { type: 'application/json' });
const library = createLibraryController();

declare global {
  interface Window {
    __pfRestoreBench?: {
      megabytes: number;
      restore(): Promise<{ ms: number; games: number; phases: Record<string, number> }>;
      baseline(): Promise<{ ms: number }>;
      clear(): Promise<void>;
    };
  }
}

window.__pfRestoreBench = {
  megabytes: text.length / 1e6,
  async restore() {
    const start = performance.now();
    let first = 0;
    let last = 0;
    const { games } = await restoreBackup(file, library, browserBackupPlatform, () => {
      last = performance.now() - start;
      first ||= last;
    });
    const merged = performance.now() - start;
    await whenWritesSettled();
    const ms = performance.now() - start;
    return { ms, games: games.length, phases: { firstGames: first, lastGames: last, merged } };
  },
  async baseline() {
    const start = performance.now();
    const parsed: unknown = JSON.parse(text);
    writeValueText('bench_restore_baseline_v1', parsed, text);
    await whenWritesSettled();
    return { ms: performance.now() - start };
  },
  async clear() {
    library.clearGames();
    await whenWritesSettled();
  },
};
