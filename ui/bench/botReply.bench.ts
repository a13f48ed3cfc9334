// The bot's reply in a desktop game (1500 Elo, "human_balanced"): the time from the player's
// move to the bot's move on the board, against the engine searches the move selection makes
// (one search at depth 9 with 6 lines), each on its own Stockfish driven as the host drives it.
// The minimum reply delay is set to 0: it would only hide the selection's own time.
// Every cycle uses a new position of a 60-move game, so neither engine has seen it before.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { effect, signal } from '@preact/signals';
import { afterAll } from 'vitest';
import { selectBotMove } from '../src/app/botMoves';
import { depthForElo } from '../src/bot/elo';
import { buildPositionAnalysis, commandAnalyzer } from '../src/chess/engine';
import { UciEngine } from '../src/chess/testing/uciEngine';
import { MoveTree } from '../src/chess/tree';
import { DEFAULT_SETTINGS } from '../src/preferences/settings';
import { BotGameController } from '../src/play/botGameController';
import { realTime } from '../src/play/timeSource';
import type { SavedGame } from '../src/savedGames/library';
import { pairedBench } from './paired';

const PGN = readFileSync(join(__dirname, 'fixtures/game-60-moves.pgn'), 'utf8');
const full = new MoveTree();
full.loadPgnMoves(PGN);
const LINE = full.getMainlineNodes();
const ELO = 1500;
const FIRST_PLY = 12; // past the opening book's reach (8 moves)

const playerEngine = new UciEngine();
const rawEngine = new UciEngine();
const analyzer = commandAnalyzer(playerEngine.invoke);
afterAll(async () => {
  await playerEngine.stop();
  await rawEngine.stop();
});

const bot = new BotGameController({
  settings: signal({ ...DEFAULT_SETTINGS, botDelayMs: 0 }),
  serverBase: signal('http://127.0.0.1:9'),
  playerName: signal('Joueur'),
  onBoard: signal(true),
  saveGames: () => {},
  selectMove: (fen, sans, config) =>
    selectBotMove(fen, sans, config, { analyzer, desktop: true, serverBase: 'http://127.0.0.1:9' }),
  analyse: (_b, fen, sans, depth, multipv) =>
    buildPositionAnalysis(analyzer, { fen, depth, multipv, movesSan: sans }),
  live: signal(null),
  sounds: { move: () => {}, gameEnd: () => {} },
  confirm: () => true,
  time: realTime,
  random: Math.random,
});

// Both sides take the next position at each call; the pairing calls each once per cycle.
const next = { candidate: FIRST_PLY, baseline: FIRST_PLY };
function take(which: keyof typeof next): number {
  const n = next[which]++;
  if (n + 1 >= LINE.length) throw new Error('out of positions');
  return n;
}

/** The game up to `n` plies as a stored record, the player to move. */
function recordAt(n: number): SavedGame {
  const tree = new MoveTree();
  for (const node of LINE.slice(0, n)) tree.playUci(node.uci!);
  return {
    id: `bot_bench_${n}`,
    timestamp: 0,
    playedAt: '',
    mode: 'bot',
    whiteName: '',
    blackName: '',
    resultLabel: 'En cours',
    inProgress: true,
    playerColor: n % 2 === 0 ? 'white' : 'black',
    bot: { elo: ELO, playstyle: 'human_balanced' },
    pgn: tree.toPgn(),
  };
}

let ready = -1;

/** Untimed: the game up to the player's move, as resumed from the library. */
function setUpReply(): void {
  ready = take('candidate');
  bot.start({ color: 'white', elo: ELO, playstyle: 'human_balanced', timeIdx: 0 }, recordAt(ready));
}

/** Timed from the player's move to the bot's move on the board. */
async function reply(): Promise<void> {
  const n = ready;
  const before = bot.version.peek();
  const done = new Promise<void>((resolve, reject) => {
    const stop = effect(() => {
      if (bot.engineError.value) reject(new Error(bot.engineError.value));
      if (bot.version.value > before + 1 && bot.humanToMove.value) {
        queueMicrotask(() => stop());
        resolve();
      }
    });
  });
  if (!bot.playHumanMove(LINE[n].uci!)) throw new Error('fixture move refused');
  await done;
}

async function rawSearch(): Promise<void> {
  const n = take('baseline');
  await rawEngine.analyze(LINE[n].fen, depthForElo(ELO), 6);
}

pairedBench({
  id: 'bot-reply-latency',
  title: `Bot reply at ${ELO} Elo, human_balanced, desktop`,
  target: 1.2,
  baseline: { name: 'engine search alone', run: rawSearch },
  candidate: { name: 'player move to bot move', prepare: setUpReply, run: reply },
  time: 1,
  iterations: 16,
  warmupIterations: 2,
});
