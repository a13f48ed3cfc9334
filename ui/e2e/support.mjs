// Shared pieces of the browser tests: the built page on a local static server, the companion
// server and other programs started on loopback, Debian's Chromium driven by playwright-core,
// tiny fake services, and bounded waits.
import { spawn } from 'node:child_process';
import { existsSync, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { createServer as createNetServer } from 'node:net';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { after } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { assertLoopbackOnly, blockedRequests, guardBrowser } from './loopback.mjs';

const HERE = fileURLToPath(new URL('.', import.meta.url));
export const DIST = resolve(process.env.PF_UI_DIST ?? join(HERE, '..', 'dist'));
export const CHROMIUM = process.env.PF_CHROMIUM ?? '/usr/bin/chromium';
export const ROOT = resolve(HERE, '..', '..');
export const BUILD = resolve(ROOT, process.env.PAWNFORGE_BUILD ?? 'build');
export const SERVER = resolve(
  process.env.PF_SERVER_BINARY ?? join(BUILD, 'server', 'pawnforge-server'),
);
/** The companion server and the built page are there: the tests needing them can run. */
export const serverBuilt = existsSync(SERVER) && existsSync(join(DIST, 'index.html'));

/**
 * Flags of every test browser. No name resolves but loopback's, so not even a DNS query leaves
 * the browser's processes; the request guard (loopback.mjs) still blocks and records the rest.
 */
export const CHROMIUM_FLAGS = [
  '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1',
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.json': 'application/json',
};

function listen(server) {
  return new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => ok(`http://127.0.0.1:${server.address().port}`));
  });
}

function closeServer(server) {
  server.closeAllConnections?.();
  return new Promise((ok) => server.close(() => ok()));
}

/** Serves the built interface; unknown paths get the page itself. */
export async function serveDist(root = DIST) {
  const index = join(root, 'index.html');
  if (!existsSync(index)) {
    throw new Error(`${index} is missing: build the interface first (cd ui && npm run build)`);
  }
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname);
    let file = normalize(join(root, path));
    if (!file.startsWith(root + sep) || !existsSync(file) || statSync(file).isDirectory())
      file = index;
    res.writeHead(200, {
      'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream',
      'Cache-Control': 'no-store',
    });
    res.end(readFileSync(file));
  });
  const url = await listen(server);
  return { url, close: () => closeServer(server) };
}

/**
 * A stand-in companion server answering the health path with `answer` ({status, body}).
 * Speaks CORS like the real one, since the page lives on another port.
 */
export async function fakeHealthServer(answer = { status: 200, body: '{"ok":true}' }) {
  const seen = [];
  const server = createServer((req, res) => {
    const cors = {
      'Access-Control-Allow-Origin': '*',
      'Access-Control-Allow-Headers': 'Content-Type, X-PF-Client, X-PF-Version',
      'Access-Control-Allow-Methods': 'GET, POST, OPTIONS',
    };
    if (req.method === 'OPTIONS') {
      res.writeHead(204, cors);
      res.end();
      return;
    }
    seen.push({ method: req.method, url: req.url, headers: req.headers });
    if (req.url === '/api/health') {
      res.writeHead(answer.status, { ...cors, 'Content-Type': 'application/json' });
      res.end(answer.body);
    } else {
      res.writeHead(404, cors);
      res.end('{"error":"not found"}');
    }
  });
  const url = await listen(server);
  return { url, seen, close: () => closeServer(server) };
}

/** An address where nothing listens (a port just released). */
export async function deadAddress() {
  const server = createServer();
  const url = await listen(server);
  await closeServer(server);
  return url;
}

/**
 * Debian's Chromium. Playwright gives each launch its own fresh profile folder
 * (--user-data-dir) and each context of it separate storage.
 */
export async function launchBrowser() {
  const browser = await chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: CHROMIUM_FLAGS,
  });
  return guardBrowser(browser);
}

// Under the test runner, a file whose pages tried to leave the machine fails with the addresses.
if (process.env.NODE_TEST_CONTEXT) {
  after(() => assertLoopbackOnly(blockedRequests, 'a browser page'));
}

/** A context with the page's language and a desktop-sized window. */
export function newContext(browser) {
  return browser.newContext({ viewport: { width: 1280, height: 900 }, locale: 'fr-FR' });
}

/** Stores settings in web-mode local storage before the page's own scripts run. */
export async function withSettings(context, settings) {
  await context.addInitScript((text) => {
    if (!sessionStorage.getItem('pf-e2e-seeded')) {
      localStorage.setItem('pawnforge_settings_v1', text);
      sessionStorage.setItem('pf-e2e-seeded', '1');
    }
  }, JSON.stringify(settings));
}

/** Centre of a square of the board, in page pixels (orientation white unless told). */
export async function squareCenter(page, square, orientation = 'white') {
  // Board screens load on demand and swap in: wait for a board that is shown before measuring.
  const board = page.locator('cg-board:visible').first();
  await board.waitFor({ timeout: 30_000 });
  const box = await board.boundingBox();
  if (!box) throw new Error('no board on the page');
  const file = square.charCodeAt(0) - 97;
  const rank = Number(square[1]) - 1;
  const col = orientation === 'white' ? file : 7 - file;
  const row = orientation === 'white' ? 7 - rank : rank;
  const size = box.width / 8;
  return { x: box.x + (col + 0.5) * size, y: box.y + (row + 0.5) * size };
}

/** Drags a piece from one square to another with the mouse. */
export async function dragMove(page, from, to, orientation = 'white') {
  const a = await squareCenter(page, from, orientation);
  const b = await squareCenter(page, to, orientation);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move((a.x + b.x) / 2, (a.y + b.y) / 2, { steps: 4 });
  await page.mouse.move(b.x, b.y, { steps: 4 });
  await page.mouse.up();
}

/** Click on the origin, then click on the destination. */
export async function clickMove(page, from, to, orientation = 'white') {
  const a = await squareCenter(page, from, orientation);
  const b = await squareCenter(page, to, orientation);
  await page.mouse.click(a.x, a.y);
  await page.mouse.click(b.x, b.y);
}

/**
 * Waits until `test` (sync or async) gives something truthy and returns it; past `ms` fails with
 * what was awaited. For readiness only: an absence is proven by an event, never by waiting.
 */
export async function waitUntil(what, test, ms = 30_000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) throw new Error(`still waiting after ${ms} ms for ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

/** A loopback port free right now (for a program started on it more than once). */
export function freePort() {
  return new Promise((ok, fail) => {
    const probe = createNetServer();
    probe.once('error', fail);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => ok(port));
    });
  });
}

/**
 * Starts a program and resolves once its standard output matches `pattern`, with the child and
 * the match; fails if it exits first.
 */
export function startProgram(path, args, pattern) {
  return new Promise((ok, fail) => {
    const child = spawn(path, args, { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const match = out.match(pattern);
      if (match) ok({ child, match });
    });
    child.on('exit', (code) => fail(new Error(`${path} exited (${code}): ${out}`)));
  });
}

/** Ends a started program with `signal` and resolves once it has exited. */
export function stopProgram(child, signal = 'SIGTERM') {
  if (!child || child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((ok) => {
    child.once('exit', () => ok());
    child.kill(signal);
  });
}

/**
 * The companion server on loopback serving the built page, with its address (`base`).
 * `port`: 0 for any; `state`: folder of its rooms journal; `args`: more options.
 */
export async function startCompanionServer({ port = 0, engines = 1, state, args = [] } = {}) {
  const options = ['--port', String(port), '--bind', '127.0.0.1', '--engines', String(engines)];
  options.push('--ui', DIST, ...(state ? ['--state', state] : []), ...args);
  const { child, match } = await startProgram(SERVER, options, /http:\/\/localhost:(\d+)\//);
  return {
    child,
    base: `http://127.0.0.1:${match[1]}`,
    stop: (signal) => stopProgram(child, signal),
  };
}
