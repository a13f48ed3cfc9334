// The main view with a 20,000-game library (about 16 MB of JSON) in desktop mode, in Debian's
// Chromium with a fake host injected before the page's scripts. Two fake hosts:
//   "json": does the page-side work of the real bridge (every message becomes JSON text, every
//           reply is parsed), so the figures include what the transport costs the page;
//   "bare": takes values as they are, so the figures show the page's own work.
//
// 1. One library update (a bot game's move): main-thread time of the page (CPU time of its
//    tasks, from the call to the end of the host write and two more frames), for the library's
//    upsert and for a naive whole-list rewrite, alternated in the same run. Budget: 16 ms at
//    the 95th percentile.
// 2. Start-up, from the page's script start to the first paint of the home screen, with
//    20,000 games against an empty library, alternated. Target: ratio ≤ 1.3. The fake host
//    holds its documents in memory, ready before the page starts.
//
// Usage: node ui/bench/shellLibrary.mjs   (results also land in $PAWNFORGE_BENCH_OUT)
// PF_BENCH_PROFILE=candidate|baseline|startup prints where the time goes instead.
import { readFileSync } from 'node:fs';
import {
  benchPage,
  deadAddress,
  launchBrowser,
  median,
  newContext,
  percentile,
  writeResult,
} from './harness.mjs';

const GAMES = 20000;
const UPDATE_CYCLES = Number(process.env.PF_BENCH_CYCLES ?? 30);
const STARTUP_CYCLES = Number(process.env.PF_BENCH_STARTUPS ?? 8);
const PROFILE = process.env.PF_BENCH_PROFILE;
const FRAME_BUDGET_MS = 16;
const STARTUP_TARGET = 1.3;

// --- the library -------------------------------------------------------------------------
const fixture = readFileSync(new URL('./fixtures/game-60-moves.pgn', import.meta.url), 'utf8');
const SANS = fixture
  .replace(/\[[^\]]*\]/g, '')
  .split(/\s+/)
  .filter((t) => t && !/^\d+\.+$/.test(t) && !/^(\*|1-0|0-1|1\/2-1\/2)$/.test(t));

// Self-contained, so the page can build the same library (see fakeHost).
function pgnOf(sans, plies) {
  let text = '[Event "Partie contre le bot"]\n[White "Joueur"]\n[Black "Bot Équilibré (1400)"]\n\n';
  sans.slice(0, plies).forEach((san, i) => {
    text += i % 2 === 0 ? `${i / 2 + 1}. ${san} ` : `${san} `;
  });
  return `${text}*`;
}

function record(sans, i, plies) {
  const t = 1_700_000_000_000 + i * 60_000;
  return {
    id: `bot_${t}_${(i % 36 ** 4).toString(36).padStart(4, '0')}`,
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
    pgn: pgnOf(sans, plies),
  };
}

function libraryText(sans, games) {
  const list = [];
  for (let i = games; i > 0; i--) list.push(record(sans, i, 50 + (i % 40)));
  return JSON.stringify(list);
}
const LIBRARY_MB = libraryText(SANS, GAMES).length / 1e6;

// --- the page and its fake host ----------------------------------------------------------
const bench = await benchPage('bench/shellBench.html');
const site = bench.site;
const settingsText = JSON.stringify({ serverUrl: await deadAddress() });

/**
 * Runs in the page before its scripts. The host holds the documents in memory, built here
 * before the page's own start-up begins, so their transfer costs nothing on either host.
 */
function fakeHost({ sans, games, settingsText, builders }) {
  const query = new URLSearchParams(location.search);
  const json = query.get('host') === 'json';
  const { libraryText } = new Function(`${builders}; return { libraryText };`)();
  const files = new Map([['pawnforge_settings_v1', settingsText]]);
  if (query.get('lib') === 'full') files.set('pawnforge_saved_games_v1', libraryText(sans, games));
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  // The replies as the host would send them, ready before the page starts.
  const replies = new Map(
    [...files].map(([key, text]) => [key, stringify({ ok: true, value: text })]),
  );
  // The grouped start-up read, as the host writes it: each stored JSON document goes into the
  // reply as its own bytes.
  const readMany = (keys) =>
    `{"ok":true,"value":[${keys.map((k) => (files.has(k) ? `{"value":${files.get(k)}}` : 'null')).join(',')}]}`;
  const written = new Set(['store_write', 'store_upsert_records', 'store_delete_records']);
  const invoke = (name, args = {}) => {
    if (json) {
      // The real bridge's page side: the message as JSON text out, the reply parsed back.
      const message = stringify({ kind: 'invoke', name, args, token: 'bench' });
      const answer =
        name === 'store_read'
          ? (replies.get(args.key) ?? '{"ok":true,"value":null}')
          : name === 'store_read_many'
            ? readMany(args.keys)
            : written.has(name) && message.length > 0
              ? '{"ok":true,"value":null}'
              : stringify({ ok: false, error: 'Moteur indisponible' });
      return Promise.resolve(answer).then((text) => {
        const r = parse(text);
        if (r.ok) return r.value;
        throw new Error(r.error);
      });
    }
    if (name === 'store_read') return Promise.resolve(files.get(args.key) ?? null);
    // Texts as they are: the page parses each one itself, once.
    if (name === 'store_read_many') {
      return Promise.resolve(args.keys.map((k) => (files.has(k) ? { text: files.get(k) } : null)));
    }
    if (written.has(name)) return Promise.resolve(null);
    return Promise.reject(new Error('Moteur indisponible'));
  };
  Object.defineProperty(window, '__PAWNFORGE_HOST__', { value: Object.freeze({ invoke }) });
}
const hostData = {
  sans: SANS,
  games: GAMES,
  settingsText,
  builders: [pgnOf, record, libraryText].map(String).join('\n'),
};

const browser = await launchBrowser();

async function openApp(lib, host) {
  const context = await newContext(browser);
  await context.addInitScript(fakeHost, hostData);
  const tab = await context.newPage();
  const cdp = await context.newCDPSession(tab);
  if (PROFILE === 'startup') {
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
    await cdp.send('Profiler.start');
  }
  await tab.goto(`${site}/bench/shellBench.html?lib=${lib}&host=${host}`);
  await tab.getByText(/^Bonjour .*, on joue \?$/).waitFor({ timeout: 120_000 });
  if (PROFILE === 'startup') printProfile((await cdp.send('Profiler.stop')).profile);
  return { context, tab, cdp };
}

function printProfile(profile) {
  const self = new Map();
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const counts = new Map();
  for (const id of profile.samples) counts.set(id, (counts.get(id) ?? 0) + 1);
  for (const [id, n] of counts) {
    const f = byId.get(id).callFrame;
    const key = `${f.functionName || '(anon)'} ${f.url.split('/').pop()}:${f.lineNumber}`;
    self.set(key, (self.get(key) ?? 0) + n);
  }
  const total = profile.samples.length;
  const top = [...self].sort((a, b) => b[1] - a[1]).slice(0, 15);
  console.log(top.map(([k, n]) => `${((100 * n) / total).toFixed(1)}% ${k}`).join('\n'));
}

// --- start-up ----------------------------------------------------------------------------
async function startup(host) {
  const paint = { full: [], empty: [] };
  const ratios = [];
  const parts = [];
  const nav = { full: [], empty: [] };
  for (let cycle = 0; cycle <= STARTUP_CYCLES; cycle++) {
    const got = {};
    for (const lib of cycle % 2 ? ['full', 'empty'] : ['empty', 'full']) {
      const { context, tab } = await openApp(lib, host);
      const seen = await tab.evaluate(async () => {
        // The page shows nothing contentful before the home screen.
        for (;;) {
          const fcp = performance.getEntriesByName('first-contentful-paint')[0];
          const at = (name) => performance.getEntriesByName(name)[0]?.startTime ?? NaN;
          if (fcp) {
            return {
              paint: fcp.startTime,
              start: at('pf-start'),
              read: at('pf-preloaded') - at('pf-start'),
              state: at('pf-state') - at('pf-preloaded'),
              render: at('pf-rendered') - at('pf-state'),
            };
          }
          await new Promise((r) => setTimeout(r, 20));
        }
      });
      // From the page's own script start: the page download and the fake host's set-up
      // (building 16 MB of documents) are not the start-up being measured.
      got[lib] = seen.paint - seen.start;
      nav[lib].push(seen.paint);
      if (lib === 'full') parts.push(seen);
      if (lib === 'full' && (await tab.getByText(`Tout voir (${GAMES})`).count()) !== 1) {
        throw new Error('the library did not load');
      }
      await context.close();
    }
    if (cycle === 0) continue; // warm-up
    paint.full.push(got.full);
    paint.empty.push(got.empty);
    ratios.push(got.full / got.empty);
  }
  const part = (k) => median(parts.slice(1).map((p) => p[k]));
  return {
    full: median(paint.full),
    empty: median(paint.empty),
    ratio: median(ratios),
    navigation: { full: median(nav.full.slice(1)), empty: median(nav.empty.slice(1)) },
    parts: {
      start: part('start'),
      read: part('read'),
      state: part('state'),
      render: part('render'),
    },
  };
}

// --- one library update --------------------------------------------------------------------
async function updates(host) {
  const { context, tab, cdp } = await openApp('full', host);
  await cdp.send('Performance.enable', { timeDomain: 'threadTicks' });
  const taskMs = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    return metrics.find((m) => m.name === 'TaskDuration').value * 1000;
  };
  // Let the idle-time preparation of the loaded library finish first.
  await tab.waitForTimeout(3000);
  const live = { ...record(SANS, GAMES + 1, 0), inProgress: true, resultLabel: 'En cours' };
  delete live.playerResult;
  let plies = 0;
  const update = async (kind) => {
    plies = (plies % 100) + 1;
    const next = { ...live, pgn: pgnOf(SANS, plies) };
    const before = await taskMs();
    await tab.evaluate(
      ([k, r]) => {
        if (k === 'candidate') window.__pfBench.upsert(r);
        else if (k === 'baseline') window.__pfBench.naiveUpsert(r);
        else window.__pfBench.viewOnly(r);
        return window.__pfBench.settled();
      },
      [kind, next],
    );
    return (await taskMs()) - before;
  };
  // The driver's own calls, with nothing to do.
  const idle = [];
  for (let i = 0; i < 10; i++) {
    const before = await taskMs();
    await tab.evaluate(() => window.__pfBench.settled());
    idle.push((await taskMs()) - before);
  }
  for (let i = 0; i < 4; i++) await update(i % 2 ? 'candidate' : 'baseline');
  if (PROFILE === 'candidate' || PROFILE === 'baseline') {
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
    await cdp.send('Profiler.start');
    for (let i = 0; i < 3; i++) await update(PROFILE);
    printProfile((await cdp.send('Profiler.stop')).profile);
  }
  const cost = { candidate: [], baseline: [], view: [] };
  const kinds = ['candidate', 'baseline', 'view'];
  for (let i = 0; i < UPDATE_CYCLES; i++) {
    for (let j = 0; j < kinds.length; j++) {
      const kind = kinds[(i + j) % kinds.length];
      cost[kind].push(await update(kind));
    }
  }
  if ((await tab.getByText(`Tout voir (${GAMES})`).count()) !== 1) throw new Error('lost games');
  await context.close();
  const stats = (xs) => ({ median: median(xs), p95: percentile(xs, 95) });
  return {
    candidate: stats(cost.candidate),
    baseline: stats(cost.baseline),
    view: stats(cost.view),
    idle: median(idle),
  };
}

const results = {};
try {
  if (PROFILE === 'startup') {
    await openApp('full', process.env.PF_BENCH_HOST ?? 'bare');
  } else {
    for (const host of ['bare', 'json']) results[host] = { update: await updates(host) };
    if (!PROFILE) for (const host of ['bare', 'json']) results[host].startup = await startup(host);
  }
} finally {
  await browser.close();
  bench.close();
}
if (PROFILE) process.exit(0);

// --- report ------------------------------------------------------------------------------
const ms = (x) => `${x.toFixed(2)} ms`;
const verdict = (ok) => (ok ? 'within' : 'ABOVE');
console.log(
  `\n== Main view with ${GAMES} saved games (${LIBRARY_MB.toFixed(1)} MB of JSON), desktop mode, Chromium`,
);
for (const [host, label] of [
  ['bare', 'page work only (host takes values as they are)'],
  ['json', "with the bridge's JSON transport"],
]) {
  const { update: u, startup: s } = results[host];
  console.log(`-- ${label}`);
  console.log(
    `  one update, main-thread time: library upsert median ${ms(u.candidate.median)}, p95 ${ms(u.candidate.p95)}` +
      ` (budget ${FRAME_BUDGET_MS} ms: ${verdict(u.candidate.p95 <= FRAME_BUDGET_MS)});` +
      ` naive rewrite median ${ms(u.baseline.median)}, p95 ${ms(u.baseline.p95)};` +
      ` p95 ratio ${(u.candidate.p95 / u.baseline.p95).toFixed(3)} (${UPDATE_CYCLES} pairs, driver ${ms(u.idle)})`,
  );
  if (host === 'bare') {
    console.log(
      `  of which the views (same new list shown, nothing stored): median ${ms(u.view.median)}, p95 ${ms(u.view.p95)}`,
    );
  }
  console.log(
    `  start-up, script start to the home screen's first paint: ${GAMES} games ${ms(s.full)}, empty ${ms(s.empty)},` +
      ` ratio ${s.ratio.toFixed(3)} (target ≤ ${STARTUP_TARGET}: ${verdict(s.ratio <= STARTUP_TARGET)}; ${STARTUP_CYCLES} pairs)`,
  );
  console.log(
    `    with ${GAMES} games: documents read ${ms(s.parts.read)},` +
      ` state built ${ms(s.parts.state)}, first render ${ms(s.parts.render)};` +
      ` from navigation: ${ms(s.navigation.full)} against ${ms(s.navigation.empty)}`,
  );
}

for (const host of ['bare', 'json']) {
  const { update: u, startup: s } = results[host];
  const tag = host === 'bare' ? 'page work only' : 'with the JSON bridge';
  writeResult(`shell-startup-${host}`, {
    title: `Start-up (script start to the home screen's first paint), ${GAMES} games vs none (${tag})`,
    candidate: `${GAMES} games`,
    baseline: 'empty library',
    candidateMedianMs: s.full,
    baselineMedianMs: s.empty,
    cycles: STARTUP_CYCLES,
    ratio: s.ratio,
    target: STARTUP_TARGET,
  });
  writeResult(`shell-library-update-${host}`, {
    title: `One library update, ${GAMES} games: p95 main-thread time against the ${FRAME_BUDGET_MS} ms budget (${tag}; naive rewrite p95 ${ms(u.baseline.p95)})`,
    candidate: 'library upsert, p95',
    baseline: `${FRAME_BUDGET_MS} ms budget`,
    candidateMedianMs: u.candidate.p95,
    baselineMedianMs: FRAME_BUDGET_MS,
    cycles: UPDATE_CYCLES,
    ratio: u.candidate.p95 / FRAME_BUDGET_MS,
    target: 1,
  });
}
