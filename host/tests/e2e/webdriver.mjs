// The real program in a real window, driven through WebKit's WebDriver (classic protocol):
// the page calls the host's commands through its bridge, and the window keeps its minimum size.
//   node webdriver.mjs <path to pawnforge>
import { strict as assert } from 'node:assert';
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { offMachine } from '../../../ui/e2e/loopback.mjs';

const program = process.argv[2];
assert.ok(program && existsSync(program), `program not found: ${program}`);

const dataHome = mkdtempSync(join(tmpdir(), 'pawnforge-e2e-'));
// Every request the page makes lands here; the last check proves none left the machine.
const requestLog = join(dataHome, 'requests.log');
const freePort = () =>
  new Promise((resolve) => {
    const server = createServer().listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });

const port = await freePort();
const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
  env: { ...process.env, XDG_DATA_HOME: dataHome, PAWNFORGE_REQUEST_LOG: requestLog },
  stdio: ['ignore', 'inherit', 'inherit'],
});
const base = `http://127.0.0.1:${port}`;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function call(method, path, body) {
  const response = await fetch(base + path, {
    method,
    headers: { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const reply = await response.json();
  if (!response.ok) throw new Error(`${method} ${path}: ${JSON.stringify(reply.value)}`);
  return reply.value;
}

let session = null;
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

// Runs `body` in the page as an async function; it resolves with the page's value.
const inPage = (body, ...args) =>
  call('POST', `/session/${session}/execute/async`, {
    script: `const done = arguments[arguments.length - 1];
      (async (...args) => { ${body} })(...Array.from(arguments).slice(0, -1))
        .then((value) => done({ value }), (err) => done({ error: String(err && err.message) }));`,
    args,
  });

try {
  for (let up = false; !up; ) {
    try {
      await call('GET', '/status');
      up = true;
    } catch {
      await sleep(200);
    }
  }
  const created = await call('POST', '/session', {
    capabilities: {
      alwaysMatch: { 'webkitgtk:browserOptions': { binary: program, args: [] } },
    },
  });
  session = created.sessionId;
  await call('POST', `/session/${session}/timeouts`, { script: 120000 });

  // The page loads its module script, then reads the store before drawing.
  for (;;) {
    const state = await inPage(
      `return { url: location.href, drawn: !!document.getElementById('root')?.firstChild };`,
    );
    if (state.value?.drawn) {
      assert.equal(state.value.url, 'pawnforge://app/index.html');
      break;
    }
    await sleep(250);
  }

  await check('the bridge is a frozen global', async () => {
    const { value } = await inPage(`
      const host = window.__PAWNFORGE_HOST__;
      const replaced = (() => { try { window.__PAWNFORGE_HOST__ = {}; } catch {} return window.__PAWNFORGE_HOST__ !== host; })();
      return { frozen: Object.isFrozen(host), replaced, kinds: [typeof host.invoke, typeof host.listen] };`);
    assert.deepEqual(value, { frozen: true, replaced: false, kinds: ['function', 'function'] });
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

  await check('navigation away from the application is refused', async () => {
    const { value } = await inPage(`
      location.href = 'http://127.0.0.1:9/elsewhere';
      await new Promise((r) => setTimeout(r, 1500));
      return location.href;`);
    assert.equal(value, 'pawnforge://app/index.html');
  });

  await check('the window never goes below 1024 × 700', async () => {
    const start = await call('GET', `/session/${session}/window/rect`);
    assert.ok(start.width >= 1024 && start.height >= 700, JSON.stringify(start));
    await call('POST', `/session/${session}/window/rect`, { width: 640, height: 480 });
    let rect = null;
    // The resize settles asynchronously; read until two readings agree.
    for (let i = 0, last = null; i < 20; i++) {
      await sleep(250);
      rect = await call('GET', `/session/${session}/window/rect`);
      if (last && last.width === rect.width && last.height === rect.height) break;
      last = rect;
    }
    assert.ok(rect.width >= 1024 && rect.height >= 700, JSON.stringify(rect));
  });

  await check('every request of the page stayed on this machine', async () => {
    // A deliberate request elsewhere must show in the log, or the log proves nothing.
    const probe = 'http://192.0.2.1/pawnforge-guard-probe';
    await inPage(`await fetch(args[0]).catch(() => null); return null;`, probe);
    await sleep(500);
    const seen = existsSync(requestLog) ? readFileSync(requestLog, 'utf8').split('\n') : [];
    assert.ok(seen.includes(probe), 'the request log missed a fetch made by the page');
    const left = offMachine(seen).filter((u) => u !== probe);
    assert.deepEqual(left, [], `requests left the machine: ${left.join(', ')}`);
  });
} catch (err) {
  results.push(['session', false]);
  console.log(`not ok - session\n  ${err?.stack ?? err}`);
} finally {
  if (session) await call('DELETE', `/session/${session}`).catch(() => {});
  driver.kill();
  rmSync(dataHome, { recursive: true, force: true });
}

const failed = results.filter(([, ok]) => !ok).length;
console.log(`${results.length - failed} passed, ${failed} failed`);
process.exit(failed === 0 && results.length > 0 ? 0 : 1);
