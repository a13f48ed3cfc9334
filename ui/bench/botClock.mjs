// Main-thread work of a bot game's board screen while a clock runs, in Debian's Chromium: CPU
// time per second over quiet windows, with the player's clock running above 20 s (a new text
// every second), below 20 s (tenths, red and pulsing), and in a game without clock. Budget: the
// page's own work (script, style, layout) at most 5 ms per second, and no redraw of the board
// or the move list on clock ticks. All main-thread tasks are shown too, beside what the same
// refresh costs a bare page: in headless software rendering each new frame has a fixed price.
//
// Usage: node ui/bench/botClock.mjs   (result also lands in $PAWNFORGE_BENCH_OUT)
import { benchPage, launchBrowser, median, newContext, writeResult } from './harness.mjs';

const WINDOW_MS = Number(process.env.PF_BENCH_WINDOW_MS ?? 5000);
const WINDOWS = Number(process.env.PF_BENCH_WINDOWS ?? 3);
const BUDGET_MS_PER_S = 5;

// Unminified, so that the page can count redraws by component name.
const bench = await benchPage('bench/botClock.html', { minify: false });
const browser = await launchBrowser();

const METRICS = ['TaskDuration', 'ScriptDuration', 'RecalcStyleDuration', 'LayoutDuration'];

/** Per-second CPU ms of the page's main thread over quiet windows, and what redrew. */
async function windows(page, cdp, before) {
  await cdp.send('Performance.enable', { timeDomain: 'threadTicks' });
  const read = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    return Object.fromEntries(
      METRICS.map((n) => [n, metrics.find((m) => m.name === n).value * 1000]),
    );
  };
  const own = [];
  const task = [];
  const parts = { script: [], style: [], layout: [] };
  let renders = null;
  for (let w = 0; w < WINDOWS; w++) {
    await before();
    await page.waitForTimeout(300);
    const r0 = await page.evaluate(() => ({ ...(window.__pfClockBench?.renders ?? {}) }));
    const m0 = await read();
    const wall0 = Date.now();
    await page.waitForTimeout(WINDOW_MS);
    const m1 = await read();
    const seconds = (Date.now() - wall0) / 1000;
    const r1 = await page.evaluate(() => ({ ...(window.__pfClockBench?.renders ?? {}) }));
    const d = (n) => (m1[n] - m0[n]) / seconds;
    own.push(d('ScriptDuration') + d('RecalcStyleDuration') + d('LayoutDuration'));
    parts.script.push(d('ScriptDuration'));
    parts.style.push(d('RecalcStyleDuration'));
    parts.layout.push(d('LayoutDuration'));
    task.push(d('TaskDuration'));
    const diff = Object.fromEntries(Object.keys(r1).map((k) => [k, r1[k] - r0[k]]));
    renders = renders
      ? Object.fromEntries(Object.keys(diff).map((k) => [k, renders[k] + diff[k]]))
      : diff;
  }
  return {
    ownMsPerSecond: median(own),
    taskMsPerSecond: median(task),
    parts: Object.fromEntries(Object.entries(parts).map(([k, v]) => [k, median(v)])),
    renders,
  };
}

/** The bot game's board screen, the player's clock at `playerMs` (null: a game without clock). */
async function measure(timeIdx, playerMs) {
  const context = await newContext(browser);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await page.goto(`${bench.site}/`);
  await page.waitForFunction(() => window.__pfClockBench, null, { timeout: 60_000 });
  await page.evaluate((i) => window.__pfClockBench.start(i), timeIdx);
  const result = await windows(page, cdp, async () => {
    if (playerMs !== null)
      await page.evaluate((ms) => window.__pfClockBench.setPlayerTime(ms), playerMs);
  });
  result.shown = await page.locator('[data-testid="clock"]').allTextContents();
  await context.close();
  return result;
}

/**
 * The same refresh on a bare page (a 100 ms timer, the text changing `perSecond` times a
 * second): what any page pays this browser for it, whatever its own code.
 */
async function bare(perSecond) {
  const context = await newContext(browser);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await page.setContent('<span id="c">00:00</span>');
  await page.evaluate((every) => {
    let n = 0;
    setInterval(() => {
      if (++n % every === 0) document.getElementById('c').textContent = String(n);
    }, 100);
  }, 10 / perSecond);
  const result = await windows(page, cdp, async () => {});
  await context.close();
  return result;
}

const cases = [
  ['no clock (reference)', 0, null, null],
  ['clock above 20 s', 4, 300_000, 1],
  ['clock below 20 s', 4, 19_900, 10],
];
const results = [];
try {
  for (const [name, idx, ms, perSecond] of cases) {
    const r = { name, ...(await measure(idx, ms)) };
    if (perSecond) r.bare = await bare(perSecond);
    results.push(r);
  }
} finally {
  await browser.close();
  bench.close();
}

console.log(
  `\n== Bot game board screen, Chromium: main-thread CPU ms per second, median of ${WINDOWS} windows of ${WINDOW_MS} ms`,
);
for (const r of results) {
  const redraws = Object.entries(r.renders)
    .map(([k, v]) => `${k} ${v}`)
    .join(', ');
  const quiet = r.renders.BoardViewImpl === 0 && r.renders.MoveList === 0;
  const within = r.ownMsPerSecond <= BUDGET_MS_PER_S && quiet;
  console.log(
    `${r.name}, clocks ${JSON.stringify(r.shown)}\n` +
      `  page work ${r.ownMsPerSecond.toFixed(2)} ms/s (budget ${BUDGET_MS_PER_S}: ` +
      `script ${r.parts.script.toFixed(2)}, style ${r.parts.style.toFixed(2)}, layout ${r.parts.layout.toFixed(2)})` +
      `, all main-thread tasks ${r.taskMsPerSecond.toFixed(2)} ms/s` +
      (r.bare
        ? `\n  the same refresh on a bare page: page work ${r.bare.ownMsPerSecond.toFixed(2)} ms/s, all tasks ${r.bare.taskMsPerSecond.toFixed(2)} ms/s`
        : '') +
      `\n  redraws: ${redraws}` +
      (r.bare
        ? `\n  ${within ? 'within budget, board and move list untouched' : 'ABOVE BUDGET'}`
        : ''),
  );
}
// One budget result per clocked case, for the suite's summary.
for (const r of results.filter((x) => x.bare)) {
  const id = `bot-clock-${r.name.includes('below') ? 'low' : 'running'}`;
  const result = {
    kind: 'budget',
    id,
    title: `Bot game screen, ${r.name}: page work per second (board and move list redraws: ${r.renders.BoardViewImpl + r.renders.MoveList})`,
    value: r.ownMsPerSecond,
    unit: 'ms/s',
    budget: BUDGET_MS_PER_S,
    within:
      r.ownMsPerSecond <= BUDGET_MS_PER_S && r.renders.BoardViewImpl + r.renders.MoveList === 0,
    details: r,
  };
  writeResult(id, result);
}
