// The bot game's board screen with a running clock, for the clock benchmark: the bot answers
// at once, nothing is analysed, and the page counts what each kind of component redraws.
import '../src/styles.css';
import { options, render, type VNode } from 'preact';
import { AppController } from '../src/app/appController';
import { MainView } from '../src/app/MainView';
import { preloadStore } from '../src/platform/store';

declare global {
  interface Window {
    __pfClockBench?: {
      app: AppController;
      renders: Record<string, number>;
      /** Starts a game (time-control index), plays 1. e4 and waits for the bot's reply. */
      start(timeIdx: number): Promise<void>;
      /** Leaves the player this much time, running. */
      setPlayerTime(ms: number): void;
    };
  }
}

const WATCHED = [
  'BoardViewImpl',
  'MoveList',
  'ClockDisplay',
  'PlayerBar',
  'BoardScreen',
  'BotPanel',
];
const renders: Record<string, number> = Object.fromEntries(WATCHED.map((n) => [n, 0]));
const previous = options.diffed;
options.diffed = (vnode: VNode) => {
  const type = vnode.type as { name?: string } | string;
  const name = typeof type === 'function' ? (type as { name: string }).name : '';
  if (name in renders) renders[name]++;
  previous?.(vnode);
};

void preloadStore().then(() => {
  const app = new AppController({
    selectBotMove: async (fen) => ({
      uci: fen.split(' ')[1] === 'b' ? 'e7e5' : 'g1f3',
      san: '',
      evalCpWhite: 0,
      source: 'style_engine',
      flavorLine: 'Un coup logique dans cette structure.',
    }),
    requestAnalysis: () => new Promise(() => {}),
    healthCheck: async () => false,
    healthIntervalMs: 3_600_000,
    playSound: () => {},
    playGameEnd: () => {},
  });
  render(<MainView app={app} />, document.getElementById('root')!);
  window.__pfClockBench = {
    app,
    renders,
    async start(timeIdx) {
      app.library.updateSettings({ botTimeIdx: timeIdx, botDelayMs: 0, muted: true });
      app.startBotGame('white');
      app.boardMove('e2e4');
      while (!app.bot.humanToMove.peek()) await new Promise((r) => setTimeout(r, 10));
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    },
    setPlayerTime(ms) {
      app.bot.clocks.value = { ...app.bot.clocks.peek(), white: ms, syncedAt: Date.now() };
    },
  };
});
