// Restoring a 20,000-game backup in desktop mode, in Debian's Chromium, with a stand-in host
// that does the page-side work of the real bridge (every message becomes JSON text, every reply
// is parsed). Each cycle restores the file into an empty library (with its safety copy) and, in
// the same run, does one JSON.parse and one store write of the same text; their order
// alternates. The page thread's tasks are read from a trace of every cycle, in wall time and
// in the thread's own running time; the task in which the bridge serialises the 26 MB library
// for the store write is reported apart (the baseline has the same one).
// Targets: restore / baseline ≤ 2; longest page-thread task during a restore ≤ 50 ms.
//
// Usage: node ui/bench/backupRestore.mjs   (result also lands in $PAWNFORGE_BENCH_OUT)
// PF_BENCH_PROFILE=1 prints where one restore's time goes instead.
import { benchPage, launchBrowser, median, newContext, writeResult } from './harness.mjs';

const CYCLES = Number(process.env.PF_BENCH_CYCLES ?? 6);
const TARGET = 2;
const TASK_BUDGET_MS = 50;

const bench = await benchPage('bench/backupRestore.html');
const browser = await launchBrowser();
const context = await newContext(browser);
await context.addInitScript(() => {
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  let backups = 0;
  const invoke = (name, args = {}) => {
    // Marks the task that does the bridge's part of a store write, to tell it apart.
    // (The library reaches the host as changed records, the settings as a whole text.)
    if (name === 'store_write' || name === 'store_upsert_records')
      performance.mark('pf-store-write');
    const message = stringify({ kind: 'invoke', name, args, token: 'bench' });
    let value = null;
    if (name === 'export_backup' || name === 'export_auto_backup')
      value = `/bench/copie-${++backups}.json`;
    else if (name !== 'store_write' && name !== 'store_read' && name !== 'store_upsert_records') {
      return Promise.reject(new Error('Moteur indisponible'));
    }
    const answer = stringify({ ok: message.length > 0, value });
    return Promise.resolve(answer).then((text) => parse(text).value);
  };
  Object.defineProperty(window, '__PAWNFORGE_HOST__', { value: Object.freeze({ invoke }) });
});
const page = await context.newPage();
const cdp = await context.newCDPSession(page);
await page.goto(`${bench.site}/`);
await page.waitForFunction(() => window.__pfRestoreBench, null, { timeout: 300_000 });
const megabytes = await page.evaluate(() => window.__pfRestoreBench.megabytes);

/** Runs `fn` under a trace; adds the page thread's longest tasks (ms) to its result. */
async function traced(fn) {
  const events = [];
  const onData = ({ value }) => events.push(...value);
  cdp.on('Tracing.dataCollected', onData);
  await cdp.send('Tracing.start', {
    traceConfig: {
      includedCategories: [
        'devtools.timeline',
        'disabled-by-default-devtools.timeline',
        'blink.user_timing',
      ],
    },
    transferMode: 'ReportEvents',
  });
  const result = await fn();
  const done = new Promise((ok) => cdp.once('Tracing.tracingComplete', ok));
  await cdp.send('Tracing.end');
  await done;
  cdp.off('Tracing.dataCollected', onData);
  const main = events.find((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain');
  // Running time of every task of the page's process, its workers included.
  const threads = new Set(
    events
      .filter(
        (e) => e.name === 'thread_name' && /^(CrRendererMain|DedicatedWorker)/.test(e.args?.name),
      )
      .map((e) => `${e.pid}:${e.tid}`),
  );
  const perThread = {};
  for (const e of events) {
    if (e.name !== 'RunTask' || e.ph !== 'X' || !threads.has(`${e.pid}:${e.tid}`)) continue;
    const name = events.find((t) => t.name === 'thread_name' && t.pid === e.pid && t.tid === e.tid)
      .args.name;
    perThread[name] = (perThread[name] ?? 0) + (e.tdur ?? 0) / 1000;
  }
  const cpu =
    events
      .filter((e) => e.name === 'RunTask' && e.ph === 'X' && threads.has(`${e.pid}:${e.tid}`))
      .reduce((sum, e) => sum + (e.tdur ?? 0), 0) / 1000;
  const tasks = events.filter(
    (e) => e.name === 'RunTask' && e.ph === 'X' && main && e.pid === main.pid && e.tid === main.tid,
  );
  const marks = events.filter((e) => e.name === 'pf-store-write').map((e) => e.ts);
  const isWrite = (task) => marks.some((ts) => ts >= task.ts && ts <= task.ts + task.dur);
  // dur is wall time; tdur the thread's own running time, without the moments other processes
  // held the CPU.
  const most = (list, key) =>
    Math.max(0, ...list.map((e) => e[key] / 1000).filter((x) => Number.isFinite(x)));
  const own = tasks.filter((e) => !isWrite(e));
  const write = tasks.filter(isWrite);
  return {
    ...result,
    cpu,
    perThread,
    tasks: tasks.map((e) => ({ ts: e.ts, end: e.ts + e.dur, ms: e.dur / 1000 })),
    longest: { wall: most(own, 'dur'), cpu: most(own, 'tdur') },
    write: { wall: most(write, 'dur'), cpu: most(write, 'tdur') },
  };
}

const run = async (kind) => {
  if (kind === 'baseline')
    return traced(() => page.evaluate(() => window.__pfRestoreBench.baseline()));
  const r = await traced(() => page.evaluate(() => window.__pfRestoreBench.restore()));
  if (r.games !== 20000) throw new Error(`restored ${r.games} games`);
  await page.evaluate(() => window.__pfRestoreBench.clear());
  return r;
};

if (process.env.PF_BENCH_PROFILE) {
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 500 });
  await cdp.send('Profiler.start');
  const r = await run('candidate');
  const { profile } = await cdp.send('Profiler.stop');
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const parent = new Map();
  for (const n of profile.nodes) for (const c of n.children ?? []) parent.set(c, n);
  let at = profile.startTime;
  const times = profile.timeDeltas.map((d) => (at += d));
  console.log(`restore ${r.ms.toFixed(0)} ms, phases (ms from the start):`, r.phases);
  console.log('longest task beside the store write:', r.longest, 'store write task:', r.write);
  console.log('running time by thread (ms):', r.perThread);
  // Where each task over 50 ms (wall) spent its samples.
  for (const task of r.tasks.filter((t) => t.ms > 50)) {
    const seen = new Map();
    profile.samples.forEach((id, i) => {
      if (times[i] < task.ts || times[i] > task.end) return;
      const names = [];
      for (let n = byId.get(id); n && names.length < 4; n = parent.get(n.id))
        names.push(n.callFrame.functionName || '(anon)');
      const key = names.join(' < ');
      seen.set(key, (seen.get(key) ?? 0) + 1);
    });
    const top = [...seen].sort((a, b) => b[1] - a[1]).slice(0, 3);
    console.log(`${task.ms.toFixed(0)} ms:`, top.map(([k, n]) => `${n}× ${k}`).join(' | '));
  }
  await browser.close();
  bench.close();
  process.exit(0);
}

await run('candidate');
await run('baseline');
const got = { candidate: [], baseline: [] };
const ratios = [];
for (let i = 0; i < CYCLES; i++) {
  const pair = {};
  for (const kind of i % 2 ? ['candidate', 'baseline'] : ['baseline', 'candidate']) {
    pair[kind] = await run(kind);
  }
  got.candidate.push(pair.candidate);
  got.baseline.push(pair.baseline);
  ratios.push(Math.log(pair.candidate.ms / pair.baseline.ms));
}
await browser.close();
bench.close();

const c = got.candidate;
const result = {
  id: 'backup-restore-20000',
  title: `Backup restore, 20000 games (${megabytes.toFixed(1)} MB), desktop mode, Chromium`,
  target: TARGET,
  candidate: 'restoreBackup',
  baseline: 'JSON.parse + one store write',
  cycles: CYCLES,
  candidateMedianMs: median(c.map((r) => r.ms)),
  baselineMedianMs: median(got.baseline.map((r) => r.ms)),
  ratio: Math.exp(median(ratios)),
  // The same comparison in running time of the page's threads (main and workers), which a
  // loaded machine inflates less than wall time.
  cpuRatio: median(got.candidate.map((r, i) => r.cpu / got.baseline[i].cpu)),
  candidateMedianCpuMs: median(c.map((r) => r.cpu)),
  baselineMedianCpuMs: median(got.baseline.map((r) => r.cpu)),
  taskBudgetMs: TASK_BUDGET_MS,
  longestTaskMs: {
    wall: Math.max(...c.map((r) => r.longest.wall)),
    cpu: Math.max(...c.map((r) => r.longest.cpu)),
  },
  storeWriteTaskMedianMs: {
    wall: median(c.map((r) => r.write.wall)),
    cpu: median(c.map((r) => r.write.cpu)),
  },
  baselineTaskMedianMs: {
    wall: median(got.baseline.map((r) => r.longest.wall + r.write.wall)),
    cpu: median(got.baseline.map((r) => r.longest.cpu + r.write.cpu)),
  },
};
const ms = (x) => `${x.toFixed(1)} ms`;
const within = (x) => (x <= TASK_BUDGET_MS ? 'within' : 'ABOVE');
console.log(
  `${result.title}\n` +
    `  ${result.candidate}: median ${ms(result.candidateMedianMs)}; ` +
    `${result.baseline}: median ${ms(result.baselineMedianMs)}\n` +
    `  ratio ${result.ratio.toFixed(3)} (target ≤ ${TARGET}): ` +
    `${result.ratio <= TARGET ? 'within target' : 'ABOVE TARGET'}\n` +
    `  running time of the page's threads: ${ms(result.candidateMedianCpuMs)} against ` +
    `${ms(result.baselineMedianCpuMs)}, ratio ${result.cpuRatio.toFixed(3)}\n` +
    `  longest page-thread task during a restore, beside the store write: ` +
    `${ms(result.longestTaskMs.cpu)} running (${within(result.longestTaskMs.cpu)} ${TASK_BUDGET_MS} ms), ` +
    `${ms(result.longestTaskMs.wall)} wall\n` +
    `  the bridge's store write task: median ${ms(result.storeWriteTaskMedianMs.cpu)} running, ` +
    `${ms(result.storeWriteTaskMedianMs.wall)} wall ` +
    `(baseline's parse and write: ${ms(result.baselineTaskMedianMs.cpu)} running)`,
);
writeResult(result.id, result);
