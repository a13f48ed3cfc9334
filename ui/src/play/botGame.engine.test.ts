// Whole games against the bot on the real Stockfish: in desktop mode through the local engine
// (driven over UCI as the host drives it), in web mode through the companion server on
// loopback. The player follows the hint of each move ("La solution") until the bot is mated.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { selectBotMove } from '../app/botMoves';
import { requestAnalysis } from '../app/requestAnalysis';
import { buildPositionAnalysis, commandAnalyzer } from '../chess/engine';
import { UciEngine } from '../chess/testing/uciEngine';
import { resetStoreForTests } from '../platform/store';
import type { BotGameDeps } from './botGameController';
import { botHarness } from './testing/botHarness';
import { realTime } from './timeSource';

const SERVER =
  process.env.PAWNFORGE_SERVER ??
  resolve(
    __dirname,
    '../../../',
    process.env.PAWNFORGE_BUILD ?? 'build',
    'server/pawnforge-server',
  );

// White to mate with king and queen; the bot has the bare black king.
const KQK = '8/8/8/4k3/8/8/8/KQ6 w - - 0 1';

async function playToMate(deps: Partial<BotGameDeps>) {
  localStorage.clear();
  resetStoreForTests();
  const h = botHarness({
    settings: { botElo: 400, botDelayMs: 0, botTimeIdx: 2 },
    deps: { time: realTime, ...deps },
  });
  try {
    h.start('white', KQK);
    for (let i = 0; i < 40 && h.bot.resultText.value === null; i++) {
      await vi.waitFor(
        () => {
          expect(h.bot.engineError.value).toBeNull();
          expect(h.bot.humanToMove.value || h.bot.resultText.value !== null).toBe(true);
        },
        { timeout: 60_000, interval: 20 },
      );
      if (h.bot.resultText.value !== null) break;
      await h.bot.requestHint(2);
      const best = h.live.value?.lines[0]?.bestUci;
      expect(best, h.bot.hintText.value ?? '').toBeTruthy();
      expect(h.bot.playHumanMove(best!)).not.toBeNull();
      // Every move is in the library at once.
      expect(h.library()[0].pgn).toContain(h.bot.tree.value.current.san!);
    }
    expect(h.bot.resultText.value).toBe('Échec et mat, victoire des Blancs');
    const record = h.library()[0];
    expect(record).toMatchObject({ playerResult: 'win', resultLabel: h.bot.resultText.value });
    expect(record.pgn).toMatch(/#/);
    expect(h.library()).toHaveLength(1);
    // The clocks ran and stopped at the end.
    expect(h.bot.clocks.value.white).toBeGreaterThan(0);
    expect(h.bot.runningClock.value).toBeNull();
    return h.bot.tree.value.getMainlineNodes().length;
  } finally {
    h.bot.dispose();
  }
}

describe('desktop mode, local Stockfish', () => {
  const engine = new UciEngine();
  const analyzer = commandAnalyzer(engine.invoke);
  afterAll(() => engine.stop());

  it('plays a whole game to mate', async () => {
    const plies = await playToMate({
      selectMove: (fen, sans, config) =>
        selectBotMove(fen, sans, config, {
          analyzer,
          desktop: true,
          serverBase: 'http://127.0.0.1:9',
        }),
      analyse: (_base, fen, sans, depth, multipv) =>
        buildPositionAnalysis(analyzer, { fen, depth, multipv, movesSan: sans }),
    });
    expect(plies).toBeGreaterThan(2);
  });
});

describe.skipIf(!existsSync(SERVER))('web mode, companion server', () => {
  let server: ChildProcess;
  let base = '';
  // The rooms' journal goes to a folder of the test's own.
  const state = mkdtempSync(join(tmpdir(), 'pf-bot-engine-'));
  beforeAll(async () => {
    const args = ['--port', '0', '--bind', '127.0.0.1', '--engines', '1', '--state', state];
    server = spawn(SERVER, args, { stdio: ['ignore', 'pipe', 'inherit'] });
    base = await new Promise<string>((ok, fail) => {
      let out = '';
      server.stdout!.on('data', (chunk) => {
        out += chunk;
        const m = /http:\/\/localhost:(\d+)\//.exec(out);
        if (m) ok(`http://127.0.0.1:${m[1]}`);
      });
      server.on('exit', (code) => fail(new Error(`server exited (${code}): ${out}`)));
    });
  });
  afterAll(() => {
    server?.kill('SIGTERM');
    rmSync(state, { recursive: true, force: true });
  });

  it('plays a whole game to mate', async () => {
    const plies = await playToMate({
      selectMove: (fen, sans, config) =>
        selectBotMove(fen, sans, config, { desktop: false, serverBase: base }),
      analyse: (_base, fen, sans, depth, multipv, signal) =>
        requestAnalysis(base, fen, sans, depth, multipv, signal),
    });
    expect(plies).toBeGreaterThan(2);
  });
});
