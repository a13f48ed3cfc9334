// The one WebDriver client of the desktop journeys: WebKitWebDriver started on a free loopback
// port, a session on the real program, scripts run in its page, elements found and clicked, and
// bounded waits that name what they waited for.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';

/** A loopback port free right now. */
export const freePort = () =>
  new Promise((resolve) => {
    const server = createServer().listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

/**
 * Reads `read` until it gives a value (anything but null, undefined or false; a page reply's
 * `value` counts for itself) and returns it; past `ms`, fails naming `what`.
 */
export async function until(what, read, ms = 60_000) {
  for (const end = Date.now() + ms; ; await pause(100)) {
    const got = await read();
    const value = got && typeof got === 'object' && 'value' in got ? got.value : got;
    if (value !== null && value !== undefined && value !== false) return value;
    if (Date.now() > end) throw new Error(`still waiting after ${ms} ms for ${what}`);
  }
}

// The W3C key of an element reference.
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

/**
 * WebKitWebDriver with `env` (the program inherits it). `open(binary)` starts the program in a
 * session; the other calls act on that session.
 */
export async function startDriver(env) {
  const port = await freePort();
  const child = spawn('WebKitWebDriver', [`--port=${port}`], {
    env,
    stdio: ['ignore', 'inherit', 'inherit'],
  });
  const base = `http://127.0.0.1:${port}`;
  let session = null;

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
  const inSession = (method, path, body) => call(method, `/session/${session}${path}`, body);

  const driver = {
    child,
    call,
    inSession,
    get session() {
      return session;
    },
    /** A session on `binary`, once the driver answers; the page's scripts may run 2 minutes. */
    async open(binary, args = []) {
      await until('the WebDriver server', () => call('GET', '/status').catch(() => null), 30_000);
      const created = await call('POST', '/session', {
        capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args } } },
      });
      session = created.sessionId;
      await inSession('POST', '/timeouts', { script: 120_000 });
    },
    /**
     * Runs `body` in the page as an async function (its arguments as `args`); resolves with
     * `{ value }` or `{ error }`, the page's own message.
     */
    inPage: (body, ...args) =>
      inSession('POST', '/execute/async', {
        script: `const done = arguments[arguments.length - 1];
          (async (...args) => { ${body} })(...Array.from(arguments).slice(0, -1))
            .then((value) => done({ value }), (err) => done({ error: String(err && err.message) }));`,
        args,
      }),
    /** The page's text as shown. */
    pageText: async () => (await driver.inPage('return document.body.innerText;')).value,
    find: async (xpath) => (await inSession('POST', '/element', { using: 'xpath', value: xpath }))[ELEMENT],
    click: (element) => inSession('POST', `/element/${element}/click`, {}),
    /** Clicks the button whose text is `label`. */
    clickButton: async (label) => driver.click(await driver.find(`//button[normalize-space()="${label}"]`)),
    /** Ends the session and the driver. */
    async quit() {
      if (session) await inSession('DELETE', '').catch(() => {});
      session = null;
      child.kill();
    },
  };
  return driver;
}
