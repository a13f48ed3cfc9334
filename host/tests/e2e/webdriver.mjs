// The real program in a real window, driven through WebKit's WebDriver (classic protocol):
// the page calls the host's commands through its bridge, the window keeps its minimum size, a
// second launch hands over to the first, nothing is written outside the program's folders, and
// a game against the bot runs on the local Stockfish (moves dragged with the pointer, a hint, a
// take-back, the engine killed and back, resigning, the record in the library and on disk), a
// 20,000-game library of the earlier JSON format is imported and shown after the first paint,
// and a 20,000-game library goes through a backup, a deletion and a restore unchanged.
//   node webdriver.mjs <path to pawnforge>
// Run it inside its own D-Bus session (see ./run): the program is single-instance per session.
import { strict as assert } from 'node:assert';
import { execFileSync, spawn } from 'node:child_process';
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { offMachine } from '../../../ui/e2e/loopback.mjs';
import { freePort, startDriver, until } from './driver.mjs';

const program = process.argv[2];
assert.ok(program && existsSync(program), `program not found: ${program}`);

const scratch = mkdtempSync(join(tmpdir(), 'pawnforge-e2e-'));
const dataHome = join(scratch, 'data');
const cacheHome = join(scratch, 'cache');
// Backups go to a documents folder of the test's own, named the way xdg-user-dirs names it.
const configHome = join(scratch, 'config');
const documents = join(scratch, 'Documents');
const backups = join(documents, 'PawnForge', 'Sauvegardes');
mkdirSync(configHome);
writeFileSync(join(configHome, 'user-dirs.dirs'), `XDG_DOCUMENTS_DIR="${documents}"\n`);
// Every request the page makes lands here; the last check proves none left the machine.
const requestLog = join(scratch, 'requests.log');
const requests = () => (existsSync(requestLog) ? readFileSync(requestLog, 'utf8').split('\n') : []);
const programEnv = {
  ...process.env,
  XDG_DATA_HOME: dataHome,
  XDG_CACHE_HOME: cacheHome,
  XDG_CONFIG_HOME: configHome,
  PAWNFORGE_REQUEST_LOG: requestLog,
  // GL's shader cache is shared by every program and written late by exiting web processes.
  MESA_SHADER_CACHE_DISABLE: 'true',
};
// Paris 1858, the Opera game.
const OPERA = `[White "Paul Morphy"]
[Black "Duc de Brunswick et Comte Isouard"]
[Result "1-0"]

1. e4 e5 2. Nf3 d6 3. d4 Bg4 4. dxe5 Bxf3 5. Qxf3 dxe5 6. Bc4 Nf6 7. Qb3 Qe7
8. Nc3 c6 9. Bg5 b5 10. Nxb5 cxb5 11. Bxb5+ Nbd7 12. O-O-O Rd8 13. Rxd7 Rxd7
14. Rd1 Qe6 15. Bxd7+ Nxd7 16. Qb8+ Nxb8 17. Rd8# 1-0`;
// The companion server is never reached: its address is a loopback port nobody listens on, so
// every engine search (bot moves, hints, reviews) is the local Stockfish's.
const deadServer = `http://127.0.0.1:${await freePort()}`;
const storeDir = join(dataHome, 'com.pawnforge.desktop');
mkdirSync(storeDir, { recursive: true });
writeFileSync(
  join(storeDir, 'pawnforge_settings_v1.json'),
  JSON.stringify({ name: 'Zoé', serverUrl: deadServer, botTimeIdx: 4 }),
);
// A library kept by an earlier version: one JSON file, imported at the first start, with a bot
// game left unfinished to resume.
const earlierLibrary = library(20000);
earlierLibrary[1] = { ...earlierLibrary[1], inProgress: true, resultLabel: 'En cours' };
delete earlierLibrary[1].playerResult;
writeFileSync(join(storeDir, 'pawnforge_saved_games_v1.json'), JSON.stringify(earlierLibrary));

const driver = await startDriver(programEnv);
const { inSession, inPage, find, click, clickButton, pageText } = driver;

/** Drags a piece with the pointer, as a user does (board seen from White). */
async function drag(from, to) {
  const box = await until('the board', async () => {
    const { value } = await inPage(`
      const r = document.querySelector('cg-board')?.getBoundingClientRect();
      return r && r.width > 0 ? { x: r.left, y: r.top, size: r.width / 8 } : null;`);
    return value;
  });
  const at = (sq) => ({
    x: Math.round(box.x + (sq.charCodeAt(0) - 97 + 0.5) * box.size),
    y: Math.round(box.y + (8 - Number(sq[1]) + 0.5) * box.size),
  });
  const a = at(from);
  const b = at(to);
  await inSession('POST', `/actions`, {
    actions: [
      {
        type: 'pointer',
        id: 'mouse',
        parameters: { pointerType: 'mouse' },
        actions: [
          { type: 'pointerMove', duration: 0, origin: 'viewport', ...a },
          { type: 'pointerDown', button: 0 },
          { type: 'pointerMove', duration: 150, origin: 'viewport', x: (a.x + b.x) >> 1, y: (a.y + b.y) >> 1 },
          { type: 'pointerMove', duration: 150, origin: 'viewport', ...b },
          { type: 'pointerUp', button: 0 },
        ],
      },
    ],
  });
  await inSession('DELETE', `/actions`);
}

/** The moves the bot game's list shows. */
const movesShown = async () =>
  (
    await inPage(`return [...document.querySelectorAll('[data-testid="move-list"] > div > span:not(:first-child)')]
      .map((s) => s.textContent.trim()).filter((t) => t !== '');`)
  ).value;
const waitForMoves = (n) => until(`${n} moves`, async () => (await movesShown()).length === n);

/** Process ids below `root` whose command name is `name` (the engine the window started). */
function descendants(root, name) {
  const procs = readdirSync('/proc')
    .filter((d) => /^\d+$/.test(d))
    .map((pid) => {
      try {
        const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
        const close = stat.lastIndexOf(')');
        const fields = stat.slice(close + 2).split(' ');
        return {
          pid: Number(pid),
          comm: stat.slice(stat.indexOf('(') + 1, close),
          ppid: Number(fields[1]),
          cpu: Number(fields[11]) + Number(fields[12]),
        };
      } catch {
        return null;
      }
    })
    .filter(Boolean);
  const below = new Set([root]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const p of procs) if (below.has(p.ppid) && !below.has(p.pid)) below.add(p.pid), (grew = true);
  }
  return procs.filter((p) => below.has(p.pid) && p.pid !== root && p.comm === name);
}

/** The library as the host stored it on disk: the rows of its database, in the page's order. */
function storedGames() {
  const database = join(storeDir, 'pawnforge_saved_games_v1.sqlite3');
  if (!existsSync(database)) return [];
  const text = execFileSync(
    'sqlite3',
    [
      '-readonly',
      database,
      "SELECT '[' || coalesce(group_concat(record, ','), '') || ']' FROM " +
        '(SELECT record FROM saved_games ORDER BY timestamp DESC, position)',
    ],
    { encoding: 'utf8', maxBuffer: 1 << 30 },
  );
  return JSON.parse(text);
}

async function botGame() {
  // The checks before leave games in the library: this game's record is the one new id.
  const earlier = new Set(storedGames().map((g) => g.id));
  // From the home screen, wherever the checks before left the window.
  await inPage(`document.querySelector('header button[title="PawnForge"]').click();`);
  await until('the home screen', async () => (await pageText()).includes('Style de jeu'));
  await clickButton('Blancs');
  await until('the bot board', async () => (await pageText()).includes('Joue ton premier coup !'));
  for (const [i, [from, to]] of [['e2', 'e3'], ['g1', 'f3'], ['b1', 'c3']].entries()) {
    await drag(from, to);
    await waitForMoves(2 * i + 2);
  }
  const played = await movesShown();
  assert.deepEqual([played[0], played[2], played[4]], ['e3', 'Cf3', 'Cc3']);
  // Rapide 10+0: both clocks show, the player's running.
  const clocks = (await inPage(`return [...document.querySelectorAll('[data-testid="clock"]')].map((c) => c.dataset.look);`)).value;
  assert.deepEqual(clocks.sort(), ['running', 'stopped']);

  await clickButton('Un indice');
  await until('the hint', async () => /Regarde ta pièce entourée, en [a-h][1-8]\./.test(await pageText()));
  await clickButton('Reprendre');
  await waitForMoves(4);
  assert.deepEqual(await movesShown(), played.slice(0, 4));

  // The engine dies while idle (no CPU time used for a while, so the board's analysis is
  // over): the bot's next search fails, the game waits with a message.
  const engine = await until('the engine at rest', async () => {
    const before = descendants(driver.child.pid, 'stockfish');
    if (before.length !== 1) return null;
    // No event says the page's searches are over; 1.5 s without CPU time stands for it.
    await new Promise((r) => setTimeout(r, 1500));
    const after = descendants(driver.child.pid, 'stockfish');
    return after.length === 1 && after[0].pid === before[0].pid && after[0].cpu === before[0].cpu
      ? after[0]
      : null;
  });
  process.kill(engine.pid, 'SIGKILL');
  await drag('b1', 'c3');
  await until('the engine message', async () =>
    (await pageText()).includes('Le moteur ne répond pas. Vérifie la connexion au serveur.'),
  );
  await waitForMoves(5);
  // "Réessayer" starts a fresh engine and the game goes on.
  await clickButton('Réessayer');
  await waitForMoves(6);
  assert.equal(descendants(driver.child.pid, 'stockfish').length, 1);

  // Resigning asks first, in the app's own dialog.
  await clickButton('Abandonner');
  const question = await until('the question', async () =>
    (await inPage(`return document.querySelector('[role="alertdialog"] h2')?.textContent ?? null;`)).value,
  );
  assert.equal(question, 'Abandonner la partie ?');
  const yes = await find('//div[@role="alertdialog"]//button[normalize-space()="Abandonner"]');
  await inSession('POST', `/element/${yes}/click`, {});
  await until('the result', async () => (await pageText()).includes('Partie enregistrée dans « Mes parties ».'));

  const id = await find('//header//button[@title="Mes parties"]');
  await inSession('POST', `/element/${id}/click`, {});
  await until('the library row', async () => {
    const text = await pageText();
    const count = /Mes parties \(([^)]*)\)/.exec(text)?.[1].replace(/\D/g, '');
    // The desktop library keeps the newest 20,000 games.
    const expected = String(Math.min(earlier.size + 1, 20000));
    return count === expected && text.includes('Défaite') && text.includes('Abandon');
  });
  // The record reached the disk through the host's store, once.
  const stored = await until('the stored record', async () => {
    const added = storedGames().filter((g) => !earlier.has(g.id));
    return added[0]?.playerResult === 'loss' ? added : null;
  });
  assert.equal(stored.length, 1);
  assert.equal(stored[0].whiteName, 'Zoé');
  assert.equal(stored[0].resultLabel, 'Abandon');
  assert.match(stored[0].pgn, /^1\. e3 \S+ 2\. Nf3 \S+ 3\. Nc3 \S+ \*$/);
}
const results = [];
async function check(name, fn) {
  try {
    await fn();
    results.push([name, true]);
    console.log(`ok - ${name}`);
  } catch (err) {
    results.push([name, false]);
    console.log(`not ok - ${name}\n  ${String(err?.stack ?? err).replaceAll('\n', '\n  ')}`);
  }
}

// Polls `test` for up to 4 minutes (a restore of 20,000 games on a loaded machine).
const waitFor = (test, what = 'a condition') => until(what, test, 240_000);

// The settings screen's status line, once it matches `pattern`.
const waitForStatus = (pattern) =>
  waitFor(async () => {
    const { value } = await inPage(
      `return document.querySelector('[data-testid="settings-status"]')?.textContent ?? '';`,
    );
    return pattern.test(value) ? value : null;
  }, String(pattern));

// A library of `count` bot and imported games, newest first, with French names.
function library(count) {
  const moves = 'e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7 Re1 b5 Bb3 d6 c3 O-O h3 Nb8 d4 Nbd7'.split(' ');
  return Array.from({ length: count }, (_, i) => {
    const t = 1_700_000_000_000 - i * 60_000;
    const bot = i % 5 !== 0;
    const game = {
      id: bot ? `bot_${t}_${(i % 1296).toString(36).padStart(4, '0')}` : `import_${t}`,
      timestamp: t,
      playedAt: new Date(t).toLocaleString('fr-FR'),
      mode: bot ? 'bot' : 'imported',
      whiteName: 'Zoé',
      blackName: bot ? 'Bot Équilibré (Humain) (1400)' : 'Noirs',
      resultLabel: i % 3 ? 'Victoire' : 'En cours',
      pgn: `[Event "Partie ${i}"]\n\n${moves.slice(0, 4 + (i % 16)).join(' ')} *`,
    };
    if (bot) game.bot = { elo: 400 + (i % 27) * 100, playstyle: 'human_balanced' };
    if (i % 3) game.playerResult = 'win';
    if (i % 7 === 0) game.accuracy = { white: 81.5, black: 64 };
    return game;
  });
}

try {
  await driver.open(program);

  // The page loads its module script, then reads the store before drawing.
  const first = await until('the first screen drawn', async () => {
    const { value } = await inPage(
      `return { url: location.href, drawn: !!document.getElementById('root')?.firstChild };`,
    );
    return value?.drawn ? value : null;
  });
  assert.equal(first.url, 'pawnforge://app/index.html');

  await check('the bridge is a frozen global', async () => {
    const { value } = await inPage(`
      const host = window.__PAWNFORGE_HOST__;
      const replaced = (() => { try { window.__PAWNFORGE_HOST__ = {}; } catch {} return window.__PAWNFORGE_HOST__ !== host; })();
      return { frozen: Object.isFrozen(host), replaced, kinds: [typeof host.invoke, typeof host.listen] };`);
    assert.deepEqual(value, { frozen: true, replaced: false, kinds: ['function', 'function'] });
  });

  // Looking up the web font stack's families, absent here, cost 100 ms before the first frame.
  await check('the window draws in the system fonts', async () => {
    const { value } = await inPage(`
      const mono = document.createElement('code');
      mono.className = 'font-mono';
      document.body.append(mono);
      const fonts = [getComputedStyle(document.body).fontFamily, getComputedStyle(mono).fontFamily];
      mono.remove();
      return fonts;`);
    assert.deepEqual(value, ['sans-serif', 'monospace']);
  });

  await check('store_write then store_read round trip, on disk', async () => {
    const text = JSON.stringify({ theme: 'sombre', name: 'Zoé ♞' });
    const { value, error } = await inPage(
      `const host = window.__PAWNFORGE_HOST__;
       const before = await host.invoke('store_read', { key: 'e2e_probe_v1' });
       const written = await host.invoke('store_write', { key: 'e2e_probe_v1', contents: args[0] });
       const after = await host.invoke('store_read', { key: 'e2e_probe_v1' });
       return { before, written, after };`,
      text,
    );
    assert.equal(error, undefined);
    assert.deepEqual(value, { before: null, written: null, after: text });
    const file = join(dataHome, 'com.pawnforge.desktop', 'e2e_probe_v1.json');
    assert.equal(readFileSync(file, 'utf8'), text);
  });

  await check('home paints first; the library imported from the earlier file fills in after', async () => {
    const page = await until('the resume card and the count', async () => {
      const text = await pageText();
      return text.includes('Partie en cours') && text.includes('Tout voir (20000)') ? text : null;
    });
    assert.ok(!page.includes('Chargement de tes parties'), page);
    const { value, error } = await inPage(`
      const at = (name) => performance.getEntriesByName(name)[0]?.startTime ?? null;
      return {
        firstFrame: at('pawnforge-first-frame'),
        asked: performance.getEntriesByName('pawnforge-library-taken').map((e) => e.startTime),
        ready: at('pawnforge-library-ready'),
      };`);
    assert.equal(error, undefined);
    // Its fetch travels while the first screen is drawn; it is taken up (parsed, shown) only
    // once the first frame is on screen, and only once.
    assert.equal(value.asked.length, 1, JSON.stringify(value));
    assert.ok(value.firstFrame !== null && value.firstFrame <= value.asked[0], JSON.stringify(value));
    assert.ok(value.asked[0] < value.ready, JSON.stringify(value));
    // One request for it, by the app's scheme.
    const asked = requests();
    assert.deepEqual(asked.filter((uri) => uri.includes('/store/')), [
      'pawnforge://app/store/pawnforge_saved_games_v1',
    ]);
    // Imported whole, the earlier file set aside unchanged.
    assert.deepEqual(storedGames(), earlierLibrary);
    assert.ok(!existsSync(join(storeDir, 'pawnforge_saved_games_v1.json')));
    assert.deepEqual(
      JSON.parse(readFileSync(join(storeDir, 'pawnforge_saved_games_v1.json.migrated'), 'utf8')),
      earlierLibrary,
    );
  });

  await check('the library is served to our page only, with the bridge', async () => {
    const { value, error } = await inPage(`
      const host = window.__PAWNFORGE_HOST__;
      const list = await (await host.readLibrary()).parse();
      const bare = await fetch('/store/pawnforge_saved_games_v1');
      const forged = await fetch('/store/pawnforge_saved_games_v1',
        { headers: { 'X-PawnForge-Token': 'f'.repeat(32) } });
      await host.invoke('store_write', { key: 'e2e_text_v1', contents: 'pas du JSON, Zoé' });
      const documents = await host.invoke('store_read_many',
        { keys: ['e2e_probe_v1', 'e2e_text_v1', 'absent_v1', 'Not-A-Key'] });
      return {
        games: list.length,
        refused: [bare.status, forged.status, (await bare.json()).error],
        documents,
        greeting: document.body.innerText.includes('Bonjour Zoé'),
      };`);
    assert.equal(error, undefined);
    assert.deepEqual(value, {
      games: 20000,
      refused: [403, 403, "Lecture refusée : page étrangère à l'application"],
      documents: [
        { text: JSON.stringify({ theme: 'sombre', name: 'Zoé ♞' }) },
        { text: 'pas du JSON, Zoé' },
        null,
        { error: 'Clé de stockage invalide' },
      ],
      greeting: true,
    });
  });

  await check('command failures reject with an Error carrying the text', async () => {
    const { value } = await inPage(`
      const host = window.__PAWNFORGE_HOST__;
      const outcome = (p) => p.then((v) => ({ v }), (e) => ({ isError: e instanceof Error, message: e.message }));
      return Promise.all([
        outcome(host.invoke('store_read', { key: 'Not-A-Key' })),
        outcome(host.invoke('engine_analyze', { fen: 'x', depth: 12.5, multipv: 3 })),
        outcome(host.invoke('engine_analyze', { fen: 'x', depth: -1, multipv: 3 })),
        outcome(host.invoke('launch_missiles', {})),
      ]);`);
    assert.deepEqual(value, [
      { isError: true, message: 'Clé de stockage invalide' },
      { isError: true, message: 'Argument invalide pour engine_analyze : depth doit être un entier de 0 à 4294967295' },
      { isError: true, message: 'Argument invalide pour engine_analyze : depth doit être un entier de 0 à 4294967295' },
      { isError: true, message: 'Commande inconnue : launch_missiles' },
    ]);
  });

  await check('engine_analyze runs Stockfish beside the program', async () => {
    const { value, error } = await inPage(`
      const fen = 'r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3';
      const lines = await window.__PAWNFORGE_HOST__.invoke('engine_analyze', { fen, depth: 10, multipv: 2 });
      const stopped = await window.__PAWNFORGE_HOST__.invoke('engine_stop');
      return { lines, stopped };`);
    assert.equal(error, undefined);
    assert.equal(value.stopped, null);
    assert.ok(Array.isArray(value.lines) && value.lines.length > 1);
    assert.match(value.lines.at(-1), /^bestmove \S+/);
    assert.ok(value.lines.some((l) => / multipv 2 /.test(l)));
    assert.ok(!value.lines.some((l) => l === 'uciok' || l === 'readyok'));
  });

  await check('store commands are answered while more searches wait than there are workers', async () => {
    const { value, error } = await inPage(`
      const host = window.__PAWNFORGE_HOST__;
      const fen = 'r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2PP1N2/PP3PPP/RNBQ1RK1 w - - 0 7';
      const order = [];
      const slots = Array.from({ length: 18 }, (_, i) => 'e2e' + i);
      const deep = slots.map((slot) =>
        host.invoke('engine_analyze', { fen, depth: 22, multipv: 3, slot }).then(
          () => order.push('search'),
          (e) => order.push(e.message),
        ));
      const read = await host.invoke('store_read', { key: 'e2e_probe_v1' });
      order.push('store_read');
      // A newer search in each slot replaces the deep one, so nothing is left running.
      const quick = await Promise.all(slots.map((slot) =>
        host.invoke('engine_analyze', { fen, depth: 1, multipv: 1, slot })));
      await Promise.all(deep);
      return { read, order, quickEnds: quick.map((lines) => lines.at(-1).split(' ')[0]) };`);
    assert.equal(error, undefined);
    assert.equal(typeof value.read, 'string');
    assert.equal(value.order[0], 'store_read');
    assert.deepEqual(
      value.order.slice(1),
      Array(18).fill('Analyse remplacée par une demande plus récente'),
    );
    assert.deepEqual(value.quickEnds, Array(18).fill('bestmove'));
  });

  await check('a second launch hands over to the running program and ends', async () => {
    const second = spawn(program, [], { env: programEnv, stdio: 'ignore' });
    // A copy that opened a window of its own would never end: it is ended here, and fails.
    const guard = setTimeout(() => second.kill(), 60000);
    const code = await new Promise((resolve) => second.on('exit', (c, signal) => resolve(signal ?? c)));
    clearTimeout(guard);
    assert.equal(code, 0, 'the second copy kept running');
    const { value } = await inPage(`return document.title;`);
    assert.equal(value, 'PawnForge — Chess Studio & AI Lab');
  });

  await check('a .pgn file opened from the home screen is reviewed by the local engine and stored', async () => {
    const { value, error } = await inPage(
      `const until = async (find, what) => {
         for (const end = Date.now() + 110000; ; ) {
           const found = find();
           if (found) return found;
           if (Date.now() > end) throw new Error('toujours pas de ' + what);
           await new Promise((r) => setTimeout(r, 100));
         }
       };
       document.querySelector('header button[title="Jouer"]').click();
       const chooser = await until(() => document.querySelector('[data-testid="pgn-chooser"]'), 'sélecteur');
       const chosen = new DataTransfer();
       chosen.items.add(new File([args[0]], 'opera.pgn', { type: 'application/x-chess-pgn' }));
       chooser.files = chosen.files;
       chooser.dispatchEvent(new Event('change', { bubbles: true }));
       await until(() => document.querySelector('[data-testid="eval-graph"]'), 'courbe');
       // The deep pass refines the verdicts, then the library gets its accuracies.
       await until(() => !document.querySelector('[data-testid="deep-progress"]'), 'fin de l’analyse approfondie');
       const card = document.querySelector('[data-testid="verdict-card"]').textContent;
       const summaries = ['white', 'black'].map((s) =>
         document.querySelector('[data-testid="summary-' + s + '"]').textContent);
       return { card, summaries };`,
      OPERA,
    );
    assert.equal(error, undefined);
    assert.match(value.card, /Le pion e2 avance en e4/);
    assert.match(value.summaries[0], /^Paul Morphy[\d,]+\s% de précision/);
    // The library record carries both accuracies once the write reaches the disk.
    const record = await until('the accuracies on disk', () => {
      const found = storedGames().find((g) => g.pgn === OPERA);
      return found?.accuracy ? found : null;
    }, 10_000);
    assert.equal(record.mode, 'imported');
    assert.equal(record.whiteName, 'Paul Morphy');
    assert.equal(record.resultLabel, '1-0');
    for (const side of ['white', 'black']) {
      assert.ok(record.accuracy[side] >= 0 && record.accuracy[side] <= 100, JSON.stringify(record));
    }
  });

  await check('navigation away from the application is refused', async () => {
    // No event tells that a navigation was turned down: the page is read after 1.5 s.
    const { value } = await inPage(`
      location.href = 'http://127.0.0.1:9/elsewhere';
      await new Promise((r) => setTimeout(r, 1500));
      return location.href;`);
    assert.equal(value, 'pawnforge://app/index.html');
  });

  await check('20,000 games: backup, delete every game, restore, every record equal', async () => {
    const games = library(20000);
    // Replaces the rows whole, as a restore does, then starts the page again.
    const seeded = await inPage(
      `return window.__PAWNFORGE_HOST__.invoke('store_write',
         { key: 'pawnforge_saved_games_v1', contents: args[0] });`,
      JSON.stringify(games),
    );
    assert.equal(seeded.error, undefined);
    await inSession('POST', `/refresh`, {});
    await waitFor(() => inPage(`return !!document.querySelector('button[title="Paramètres"]');`));
    await click(await find('//button[@title="Paramètres"]'));
    // The settings screen loads on demand.
    await waitFor(
      () => inPage(`return !!document.querySelector('button[role="tab"]');`),
      'the settings screen',
    );
    await click(await find('//button[@role="tab" and normalize-space()="Données"]'));
    // Counts the page's workers: the documents must be read and written off its thread.
    await inPage(`const Base = window.Worker;
      window.__pfWorkers = { started: 0, failed: 0 };
      window.Worker = class extends Base {
        constructor(...args) {
          super(...args);
          window.__pfWorkers.started += 1;
          this.addEventListener('error', () => (window.__pfWorkers.failed += 1));
        }
      };`);

    await click(await find('//button[normalize-space()="Sauvegarder maintenant"]'));
    const saved = await waitForStatus(/^Sauvegarde enregistrée : /);
    const backup = saved.slice('Sauvegarde enregistrée : '.length);
    assert.match(backup, /\/PawnForge\/Sauvegardes\/pawnforge-sauvegarde-\d+\.json$/);
    assert.ok(backup.startsWith(backups), backup);
    const doc = JSON.parse(readFileSync(backup, 'utf8'));
    assert.equal(doc.app, 'pawnforge');
    assert.deepEqual(doc.games, games);

    await click(await find('//button[normalize-space()="Supprimer toutes mes parties"]'));
    // The question comes in the app's own dialog, never the webview's.
    const dialog = '//div[@role="alertdialog"]';
    const question = await find(`${dialog}//h2`);
    assert.equal(
      await inSession('GET', `/element/${question}/text`),
      "Supprimer toutes les parties enregistrées ? C'est définitif.",
    );
    await click(await find(`${dialog}//button[normalize-space()="Tout supprimer"]`));
    const deleted = await waitForStatus(/^Parties supprimées\./);
    const copy = deleted.split('Copie de sécurité : ')[1];
    assert.match(copy, /pawnforge-sauvegarde-auto-\d+\.json$/);
    assert.deepEqual(JSON.parse(readFileSync(copy, 'utf8')).games, games);
    await waitFor(() => storedGames().length === 0, 'the emptied library on disk');

    // The chooser is the page's hidden file input; WebDriver hands it the file's path.
    const input = await find('//input[@type="file"]');
    await inSession('POST', `/element/${input}/value`, { text: backup });
    const restored = await waitForStatus(/^Sauvegarde restaurée/);
    assert.match(restored, /^Sauvegarde restaurée \(20\s?000 parties\)\. Copie de sécurité/);
    await waitFor(() => storedGames().length > 0, 'the restored library on disk');
    assert.deepEqual(storedGames(), games);
    // The backup, two safety copies and the restore's reading.
    assert.deepEqual((await inPage('return window.__pfWorkers;')).value, { started: 4, failed: 0 });
    const leftovers = readdirSync(backups).filter((f) => f.startsWith('.'));
    assert.deepEqual(leftovers, [], 'no temporary file left in the backup folder');
  });

  await check('the window never goes below 1024 × 700', async () => {
    const start = await inSession('GET', `/window/rect`);
    assert.ok(start.width >= 1024 && start.height >= 700, JSON.stringify(start));
    // The driver answers once the window has taken the asked size or what it allows instead.
    const asked = await inSession('POST', `/window/rect`, { width: 640, height: 480 });
    assert.ok(asked.width >= 1024 && asked.height >= 700, JSON.stringify(asked));
    const rect = await inSession('GET', `/window/rect`);
    assert.ok(rect.width >= 1024 && rect.height >= 700, JSON.stringify(rect));
  });

  await check('a game against the bot on the local engine', () => botGame());

  await check('every request of the page stayed on this machine', async () => {
    // A deliberate request elsewhere must show in the log, or the log proves nothing.
    const probe = 'http://192.0.2.1/pawnforge-guard-probe';
    await inPage(`await fetch(args[0]).catch(() => null); return null;`, probe);
    const seen = await until('the probe in the request log', () => {
      const lines = requests();
      return lines.includes(probe) ? lines : null;
    }, 10_000);
    const left = offMachine(seen).filter((u) => u !== probe);
    assert.deepEqual(left, [], `requests left the machine: ${left.join(', ')}`);
  });
} catch (err) {
  results.push(['session', false]);
  console.log(`not ok - session\n  ${err?.stack ?? err}`);
} finally {
  await driver.quit();
}

await check('everything written stays in the com.pawnforge.desktop folders', async () => {
  assert.deepEqual(readdirSync(dataHome), ['com.pawnforge.desktop']);
  // Besides caches every program of the session shares: GL shaders, GStreamer's plugin
  // registry (the game's sounds start it), and settings when the session has no runtime folder.
  const shared = new Set(['mesa_shader_cache', 'gstreamer-1.0', 'dconf']);
  assert.deepEqual(
    readdirSync(cacheHome).filter((name) => !shared.has(name)),
    ['com.pawnforge.desktop'],
  );
});
// The web processes may still be writing their caches as they end.
for (let tries = 0; ; tries++) {
  try {
    rmSync(scratch, { recursive: true, force: true });
    break;
  } catch (err) {
    if (tries === 50) console.log(`# left behind: ${scratch} (${err.code})`);
    if (tries === 50) break;
    await new Promise((r) => setTimeout(r, 200));
  }
}

const failed = results.filter(([, ok]) => !ok).length;
console.log(`${results.length - failed} passed, ${failed} failed`);
process.exit(failed === 0 && results.length > 0 ? 0 : 1);
