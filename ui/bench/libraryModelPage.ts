// In-page half of the library benchmark: a 20,000-game library in desktop mode (the driver
// installs a host bridge that reads each text it is given, as a real bridge must), and the two
// ways of writing one update, timed on the page's own clock.
import PGN from './fixtures/game-60-moves.pgn?raw';
import {
  loadSavedGames,
  prepareSavedGamesText,
  SAVED_GAMES_KEY,
  upsertSavedGames,
  type SavedGame,
} from '../src/savedGames/library';
import { whenWritesSettled, writeValue, writeValueText } from '../src/platform/store';

const GAMES = 20000;
const BASE = 1_700_000_000_000;
const NAIVE_KEY = 'bench_naive_games_v1';

function record(i: number, extra: Partial<SavedGame> = {}): SavedGame {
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
    pgn: PGN,
    ...extra,
  };
}

// The stored document as the preload leaves it: text and parsed list.
const text = JSON.stringify(Array.from({ length: GAMES }, (_, i) => record(GAMES - i)));
writeValueText(SAVED_GAMES_KEY, JSON.parse(text), text);
while (!prepareSavedGamesText(1000));
let naiveList: SavedGame[] = JSON.parse(text);

let move = 0;
const liveGame = () =>
  record(GAMES + 1, { inProgress: true, resultLabel: 'En cours', pgn: `${PGN} ${++move}` });

const work = {
  candidate: () => upsertSavedGames([liveGame()]),
  // The whole list serialised again, as a straightforward library would.
  baseline: () => {
    const game = liveGame();
    naiveList = [game, ...naiveList.filter((g) => g.id !== game.id)];
    naiveList.sort((a, b) => (b.timestamp ?? 0) - (a.timestamp ?? 0));
    writeValue(NAIVE_KEY, naiveList);
  },
};

declare global {
  interface Window {
    __pfLibraryBench?: {
      megabytes: number;
      games: number;
      run(kind: keyof typeof work): number;
      settled(): Promise<void>;
    };
  }
}

window.__pfLibraryBench = {
  megabytes: text.length / 1e6,
  games: loadSavedGames().length,
  run(kind) {
    const start = performance.now();
    work[kind]();
    return performance.now() - start;
  },
  settled: () => whenWritesSettled(),
};
