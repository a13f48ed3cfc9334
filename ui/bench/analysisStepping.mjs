// Stepping through a reviewed 200-ply game with 60 variations on the analysis board, in
// Debian's Chromium, desktop mode with a stand-in host (documents in memory, an engine that
// answers every search at once from a table made here). The "Coups" tab is open, so each step
// redraws the tree view, the panel, the board and the evaluation bar, and asks for the live
// analysis of the new position.
//
// Measure: main-thread time of the page per step (CPU time of its tasks, from the call to two
// frames later), 200 steps forward and 200 back per round. Budget: 8 ms at the 95th percentile.
//
// Usage: node ui/bench/analysisStepping.mjs   (results also land in $PAWNFORGE_BENCH_OUT)
import { Chess } from 'chessops/chess';
import { makeFen } from 'chessops/fen';
import { makeSan } from 'chessops/san';
import { makeUci } from 'chessops/util';
import {
  benchPage,
  deadAddress,
  launchBrowser,
  median,
  newContext,
  percentile,
  writeResult,
} from './harness.mjs';

const PLIES = 200;
const VARIATIONS = 60;
const ROUNDS = Number(process.env.PF_BENCH_ROUNDS ?? 1);
const BUDGET_MS = 8;

// --- the game: seeded random legal moves, never ending early ------------------------------
let seed = 20250101;
const random = () => {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
};
const legalMoves = (pos) => {
  const moves = [];
  for (const [from, tos] of pos.allDests()) {
    for (const to of tos) {
      const promotion = pos.board.get(from)?.role === 'pawn' && (to >> 3 === 7 || to >> 3 === 0);
      moves.push(promotion ? { from, to, promotion: 'queen' } : { from, to });
    }
  }
  return moves;
};
/** A line of `n` moves from `pos` that keeps the game going; null when it cannot. */
function randomLine(pos, n) {
  const sans = [];
  const ucis = [];
  for (let i = 0; i < n; i++) {
    const moves = legalMoves(pos).filter((m) => {
      const next = pos.clone();
      next.play(m);
      return !next.isEnd() && !next.isInsufficientMaterial();
    });
    if (moves.length === 0) return null;
    const move = moves[Math.floor(random() * moves.length)];
    sans.push(makeSan(pos, move));
    ucis.push(makeUci(move));
    pos.play(move);
  }
  return { sans, ucis };
}
let line = null;
while (!line) line = randomLine(Chess.default(), PLIES);
let movetext = '';
line.sans.forEach((san, i) => (movetext += i % 2 ? `${san} ` : `${i / 2 + 1}. ${san} `));
const PGN = `[White "Banc A"]\n[Black "Banc B"]\n\n${movetext}*`;

// Every position the stepping can show, with a move and a score for the stand-in engine.
const engineTable = {};
const remember = (pos) => {
  const fen = makeFen(pos.toSetup());
  if (engineTable[fen]) return;
  const moves = legalMoves(pos);
  const cp = Math.round((random() - 0.5) * 600);
  engineTable[fen] = { cp, pv: moves.length ? makeUci(moves[0]) : '' };
};
const mainPositions = [Chess.default()];
{
  const pos = Chess.default();
  remember(pos);
  for (const uci of line.ucis) {
    pos.play(legalMoves(pos).find((m) => makeUci(m) === uci));
    remember(pos);
    mainPositions.push(pos.clone());
  }
}
// Variations of three moves, spread over the game, each leaving the main line at its ply.
const variations = [];
for (let k = 0; k < VARIATIONS; k++) {
  const ply = Math.floor(((k + 0.5) * PLIES) / VARIATIONS);
  const pos = mainPositions[ply].clone();
  const first = legalMoves(pos).find((m) => makeUci(m) !== line.ucis[ply]);
  pos.play(first);
  remember(pos);
  const rest = randomLine(pos.clone(), 2);
  const ucis = [makeUci(first), ...(rest?.ucis ?? [])];
  for (const uci of rest?.ucis ?? []) {
    pos.play(legalMoves(pos).find((m) => makeUci(m) === uci));
    remember(pos);
  }
  variations.push({ ply, ucis });
}

// --- the page --------------------------------------------------------------------------
const bench = await benchPage('bench/shellBench.html', {
  minify: !process.env.PF_BENCH_PROFILE,
  keep: Boolean(process.env.PF_BENCH_PROFILE),
});
const site = bench.site;

/** Runs in the page before its scripts: documents in memory, an engine that answers at once. */
function fakeHost({ settingsText, table }) {
  const files = new Map([['pawnforge_settings_v1', settingsText]]);
  const invoke = (name, args = {}) => {
    if (name === 'store_read') return Promise.resolve(files.get(args.key) ?? null);
    if (name === 'store_write') return Promise.resolve(null);
    if (name === 'engine_analyze') {
      const known = table[args.fen] ?? { cp: 0, pv: '' };
      const out = known.pv
        ? [
            `info depth ${args.depth} seldepth ${args.depth} multipv 1 score cp ${known.cp} nodes 1 pv ${known.pv}`,
          ]
        : [];
      return Promise.resolve([...out, `bestmove ${known.pv || '(none)'}`]);
    }
    return Promise.reject(new Error('Commande inconnue'));
  };
  Object.defineProperty(window, '__PAWNFORGE_HOST__', { value: Object.freeze({ invoke }) });
}

const browser = await launchBrowser();
const results = { forward: [], back: [], idle: [] };
try {
  const context = await newContext(browser);
  await context.addInitScript(fakeHost, {
    settingsText: JSON.stringify({
      serverUrl: await deadAddress(),
      ...JSON.parse(process.env.PF_BENCH_SETTINGS ?? '{}'),
    }),
    table: engineTable,
  });
  const tab = await context.newPage();
  const errors = [];
  tab.on('pageerror', (e) => errors.push(e.message));
  await tab.goto(`${site}/bench/shellBench.html`);
  await tab.getByText(/^Bonjour .*, on joue \?$/).waitFor({ timeout: 120_000 });

  // Open the game, let the review finish, add the variations, open the "Coups" tab.
  await tab.evaluate(
    async ({ pgn, variations }) => {
      const { app } = window.__pfBench;
      app.openAnalysis(pgn);
      while (app.analysis.loading.value) await new Promise((r) => setTimeout(r, 20));
      if (!app.analysis.review.value) throw new Error(app.analysis.error.value ?? 'pas de bilan');
      for (const v of variations) {
        app.analysis.goToPly(v.ply);
        for (const uci of v.ucis) if (!app.analysis.playUci(uci)) throw new Error(`coup ${uci}`);
      }
      app.analysis.goToStart();
    },
    { pgn: PGN, variations },
  );
  // The board screen loads on demand.
  await tab.locator('[role="tab"]').first().waitFor({ timeout: 60_000 });
  // Clicked from the page itself: the pointer never rests over it, so no hover updates run
  // (the steps come from the keyboard).
  await tab.evaluate((name) => {
    [...document.querySelectorAll('[role="tab"]')].find((b) => b.textContent === name).click();
  }, process.env.PF_BENCH_TAB ?? 'Coups');
  await tab.getByTestId(process.env.PF_BENCH_TAB ? 'analysis-panel' : 'move-tree').waitFor();
  if (process.env.PF_BENCH_NO_TRANSITIONS)
    await tab.addStyleTag({ content: '*{transition:none!important;animation:none!important}' });
  const nodes = await tab.evaluate(() => window.__pfBench.app.analysis.tree.value.nodes.size);
  if (nodes !== 1 + PLIES + variations.reduce((n, v) => n + v.ucis.length, 0))
    throw new Error(`tree of ${nodes} nodes`);

  const cdp = await context.newCDPSession(tab);
  await cdp.send('Performance.enable', { timeDomain: 'threadTicks' });
  const taskMs = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    return metrics.find((m) => m.name === 'TaskDuration').value * 1000;
  };
  const step = async (direction) => {
    const before = await taskMs();
    await tab.evaluate((d) => {
      const { app, settled } = window.__pfBench;
      app.stepAnalysis(d > 0 ? 'forward' : 'back');
      return settled();
    }, direction);
    return (await taskMs()) - before;
  };
  for (let i = 0; i < 10; i++) {
    const before = await taskMs();
    await tab.evaluate(() => window.__pfBench.settled());
    results.idle.push((await taskMs()) - before);
  }
  for (let i = 0; i < 20; i++) await step(1); // warm-up
  if (process.env.PF_BENCH_PROFILE) {
    // Where a step's time goes: script, style, layout; then by function (self time).
    const metrics = async () =>
      Object.fromEntries(
        (await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]),
      );
    const events = [];
    cdp.on('Tracing.dataCollected', (d) => events.push(...d.value));
    const traced = new Promise((ok) => cdp.once('Tracing.tracingComplete', ok));
    await cdp.send('Tracing.start', {
      categories: 'devtools.timeline,disabled-by-default-devtools.timeline,blink,cc,v8',
      transferMode: 'ReportEvents',
    });
    const m0 = await metrics();
    for (let i = 0; i < 40; i++) await step(i < 20 ? 1 : -1);
    const m1 = await metrics();
    await cdp.send('Tracing.end');
    await traced;
    const main = events.find((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain');
    const byName = new Map();
    for (const e of events) {
      if (!main || e.pid !== main.pid || e.tid !== main.tid || e.ph !== 'X') continue;
      byName.set(e.name, (byName.get(e.name) ?? 0) + (e.tdur ?? e.dur ?? 0));
    }
    const paints = new Map();
    for (const e of events) {
      if (e.name !== 'Paint' || !main || e.tid !== main.tid) continue;
      const d = e.args?.data ?? {};
      const key = `${d.nodeName ?? d.layerId ?? '?'} ${JSON.stringify(d.clip ?? []).slice(0, 60)}`;
      paints.set(key, (paints.get(key) ?? 0) + (e.tdur ?? e.dur ?? 0));
    }
    console.log(
      [...paints]
        .sort((a, b) => b[1] - a[1])
        .slice(0, 12)
        .map(([k, v]) => `PAINT ${k} ${(v / 1000 / 40).toFixed(2)}`)
        .join('\n'),
    );
    console.log(
      [...byName]
        .sort((a, b) => b[1] - a[1])
        .slice(0, 30)
        .map(([k, v]) => `${k} ${(v / 1000 / 40).toFixed(2)} ms/step`)
        .join('\n'),
    );
    for (const k of [
      'TaskDuration',
      'ScriptDuration',
      'RecalcStyleDuration',
      'LayoutDuration',
      'LayoutCount',
      'RecalcStyleCount',
    ])
      console.log(k, (((m1[k] - m0[k]) / 40) * (k.endsWith('Count') ? 1 : 1000)).toFixed(2));
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
    await cdp.send('Profiler.start');
    for (let i = 0; i < 60; i++) await step(i < 30 ? 1 : -1);
    const { profile } = await cdp.send('Profiler.stop');
    const byId = new Map(profile.nodes.map((n) => [n.id, n]));
    const self = new Map();
    for (const id of profile.samples) {
      const f = byId.get(id).callFrame;
      const key = `${f.functionName || '(anon)'} ${f.url.split('/').pop()}:${f.lineNumber}`;
      self.set(key, (self.get(key) ?? 0) + 1);
    }
    const top = [...self].sort((a, b) => b[1] - a[1]).slice(0, 25);
    console.log(
      top.map(([k, n]) => `${((100 * n) / profile.samples.length).toFixed(1)}% ${k}`).join('\n'),
    );
    process.exit(0);
  }
  await tab.evaluate(() => window.__pfBench.app.analysis.goToStart());
  for (let r = 0; r < ROUNDS; r++) {
    for (let i = 0; i < PLIES; i++) results.forward.push(await step(1));
    for (let i = 0; i < PLIES; i++) results.back.push(await step(-1));
  }
  const shown = await tab.getByTestId('move-tree').locator('button').count();
  if (shown !== nodes - 1) throw new Error(`the tree view shows ${shown} moves`);
  if (errors.length) throw new Error(errors.join('\n'));
  await context.close();
} finally {
  await browser.close();
  bench.close();
}

const all = [...results.forward, ...results.back];
const p95 = percentile(all, 95);
const ms = (x) => `${x.toFixed(2)} ms`;
console.log(
  `\n== Analysis board, ${PLIES}-ply reviewed game with ${VARIATIONS} variations, "Coups" tab open, Chromium`,
);
console.log(
  `  main-thread time per step: median ${ms(median(all))}, p95 ${ms(p95)} (budget ${BUDGET_MS} ms:` +
    ` ${p95 <= BUDGET_MS ? 'within' : 'ABOVE'}); forward p95 ${ms(percentile(results.forward, 95))},` +
    ` back p95 ${ms(percentile(results.back, 95))}; ${all.length} steps, driver alone ${ms(median(results.idle))}`,
);
writeResult('analysis-stepping', {
  title: `Stepping through a ${PLIES}-ply game with ${VARIATIONS} variations: p95 main-thread time per step against the ${BUDGET_MS} ms budget`,
  candidate: 'one step, p95',
  baseline: `${BUDGET_MS} ms budget`,
  candidateMedianMs: p95,
  baselineMedianMs: BUDGET_MS,
  cycles: all.length,
  ratio: p95 / BUDGET_MS,
  target: 1,
});
