// Tests only: the bot game controller with a scripted engine, a hand-driven clock, the real
// library in the page's storage, and logs of sounds and confirm dialogs.
import { signal } from '@preact/signals';
import type { BotConfig } from '../../bot/playstyles';
import type { BotMove } from '../../bot/selectBotMove';
import type { EngineLine, PositionAnalysis } from '../../chess/engine';
import { upsertSavedGames, loadSavedGames, type SavedGame } from '../../savedGames/library';
import { DEFAULT_SETTINGS, type Settings } from '../../preferences/settings';
import { BotGameController, type BotGameDeps } from '../botGameController';
import { ManualTime, settle } from './manualTime';

export interface AskedMove {
  fen: string;
  sans: readonly string[];
  config: BotConfig;
  base: string;
  /** Answers with this UCI move (and a chat line). */
  play(uci: string, flavorLine?: string): Promise<void>;
  /** Answers with any record (for malformed answers). */
  answer(move: Partial<BotMove>): Promise<void>;
  fail(message?: string): Promise<void>;
}

export interface AskedAnalysis {
  fen: string;
  depth: number;
  multipv: number;
  signal: AbortSignal;
  answer(bestUci: string | null): Promise<void>;
  fail(): Promise<void>;
}

export function analysisOf(fen: string, bestUci: string | null): PositionAnalysis {
  const lines: EngineLine[] = bestUci
    ? [
        {
          multipv: 1,
          evalCpWhite: 30,
          mateWhite: null,
          bestUci,
          bestSan: bestUci,
          pvUci: [bestUci],
          pvSan: [bestUci],
        },
      ]
    : [];
  return {
    fen,
    turn: fen.split(' ')[1] === 'b' ? 'black' : 'white',
    evalCpWhite: 30,
    mateWhite: null,
    winPercentWhite: 53,
    opening: null,
    lines,
  };
}

export function botHarness(
  opts: {
    settings?: Partial<Settings>;
    random?: () => number;
    playerName?: string;
    /** Real parts in place of the scripted ones. */
    deps?: Partial<BotGameDeps>;
  } = {},
) {
  const settings = signal<Settings>({ ...DEFAULT_SETTINGS, botDelayMs: 0, ...opts.settings });
  const serverBase = signal('http://127.0.0.1:4100');
  const onBoard = signal(true);
  const live = signal<PositionAnalysis | null>(null);
  const time = new ManualTime();
  const asked: AskedMove[] = [];
  const analyses: AskedAnalysis[] = [];
  const sounds: string[] = [];
  const dialogs: string[] = [];
  const writes: SavedGame[][] = [];
  let confirmAnswer = true;

  const bot = new BotGameController({
    settings,
    serverBase,
    playerName: signal(opts.playerName ?? 'Zoé'),
    onBoard,
    saveGames: (records) => {
      writes.push(records);
      upsertSavedGames(records);
    },
    selectMove: (fen, sans, config, base) =>
      new Promise<BotMove>((resolve, reject) => {
        const answer = async (move: Partial<BotMove>) => {
          resolve(move as BotMove);
          await settle();
        };
        asked.push({
          fen,
          sans,
          config,
          base,
          answer,
          play: (uci, flavorLine = 'Un coup logique dans cette structure.') =>
            answer({ uci, san: '', evalCpWhite: 0, source: 'style_engine', flavorLine }),
          fail: async (message = 'Failed to fetch') => {
            reject(new TypeError(message));
            await settle();
          },
        });
      }),
    analyse: (_base, fen, _sans, depth, multipv, signal) =>
      new Promise<PositionAnalysis>((resolve, reject) => {
        analyses.push({
          fen,
          depth,
          multipv,
          signal,
          answer: async (best) => {
            resolve(analysisOf(fen, best));
            await settle();
          },
          fail: async () => {
            reject(new Error('Erreur moteur Stockfish (503)'));
            await settle();
          },
        });
      }),
    live,
    sounds: {
      move: (f) =>
        sounds.push(
          f.gameEnd
            ? 'end:win'
            : f.check
              ? 'check'
              : f.castle
                ? 'castle'
                : f.capture
                  ? 'capture'
                  : 'move',
        ),
      gameEnd: (win) => sounds.push(win ? 'end:win' : 'end:loss'),
    },
    confirm: (message) => {
      dialogs.push(message);
      return confirmAnswer;
    },
    time,
    random: opts.random ?? (() => 0.25),
    ...opts.deps,
  });

  return {
    bot,
    settings,
    serverBase,
    onBoard,
    live,
    time,
    asked,
    analyses,
    sounds,
    dialogs,
    writes,
    setConfirm: (answer: boolean) => (confirmAnswer = answer),
    /** The moves of the game as SAN. */
    sans: () =>
      bot.tree
        .peek()
        .getPathToCurrent()
        .map((n) => n.san),
    /** The stored library as it stands. */
    library: () => loadSavedGames(),
    /** Starts a game with these settings' bot. */
    start: (color: 'white' | 'black' | 'random', from?: string | SavedGame) => {
      const s = settings.peek();
      return bot.start(
        { color, elo: s.botElo, playstyle: s.botPlaystyle, timeIdx: s.botTimeIdx },
        from,
      );
    },
  };
}

export type BotHarness = ReturnType<typeof botHarness>;
