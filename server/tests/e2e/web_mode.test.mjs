// Web mode in a real browser: the companion server serves the built interface, the page polls
// its health, and a page from another origin calls the engine API through a CORS preflight.
//   node server/tests/e2e/web_mode.test.mjs <pawnforge-server> [ui dist]
// Exits 77 (skipped) when the interface is not built.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath, pathToFileURL } from "node:url";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..", "..", "..");
const serverBinary = resolve(
  process.argv[2] ?? join(root, "build", "server", "pawnforge-server"),
);
const dist = resolve(process.argv[3] ?? join(root, "ui", "dist"));
if (!existsSync(join(dist, "index.html")) || !existsSync(serverBinary)) {
  console.log(
    `skipped: ${existsSync(serverBinary) ? dist + "/index.html" : serverBinary} missing`,
  );
  process.exit(77);
}
const { chromium } = await import(
  pathToFileURL(
    join(root, "ui", "node_modules", "playwright-core", "index.mjs"),
  ).href
);

const { assertLoopbackOnly, blockedRequests, guardBrowser } = await import(
  pathToFileURL(join(root, "ui", "e2e", "loopback.mjs")).href
);

const WAIT = { timeout: 30_000 };
let server, base, browser, otherSite;
// The rooms' journal goes to a folder of the test's own, never the user's state folder.
const stateDir = mkdtempSync(join(tmpdir(), "pf-web-mode-"));

function startServer() {
  return new Promise((ok, fail) => {
    const child = spawn(
      serverBinary,
      [
        ...["--port", "0", "--bind", "127.0.0.1", "--engines", "1", "--ui", dist],
        ...["--state", stateDir],
      ],
      {
        stdio: ["ignore", "pipe", "inherit"],
      },
    );
    let out = "";
    child.stdout.on("data", (chunk) => {
      out += chunk;
      const m = out.match(/http:\/\/localhost:(\d+)\//);
      if (m) ok({ child, base: `http://127.0.0.1:${m[1]}` });
    });
    child.on("exit", (code) =>
      fail(new Error(`server exited (${code}): ${out}`)),
    );
  });
}

before(async () => {
  ({ child: server, base } = await startServer());
  // Playwright gives the browser a fresh profile folder of its own.
  browser = await chromium.launch({
    executablePath: process.env.PF_CHROMIUM ?? "/usr/bin/chromium",
    args: [
      // No name resolves but loopback's: not even a DNS query leaves the browser.
      "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
      "--headless",
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
  guardBrowser(browser);
  // A page on another origin (another port) that will call the API.
  otherSite = createServer((req, res) => {
    res.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
    res.end("<!doctype html><title>ailleurs</title>");
  });
  await new Promise((ok) => otherSite.listen(0, "127.0.0.1", ok));
});

after(async () => {
  await browser?.close();
  otherSite?.close();
  server?.kill("SIGTERM");
  rmSync(stateDir, { recursive: true, force: true });
  assertLoopbackOnly(blockedRequests, "a browser page");
});

test("the interface loads from the server and finds it online", async () => {
  const context = await browser.newContext();
  await context.addInitScript((url) => {
    localStorage.setItem(
      "pawnforge_settings_v1",
      JSON.stringify({ serverUrl: url }),
    );
  }, base);
  const page = await context.newPage();
  const health = page.waitForResponse(
    (r) => r.url() === `${base}/api/health`,
    WAIT,
  );
  const response = await page.goto(`${base}/`);
  assert.equal(response.status(), 200);
  assert.equal(response.headers()["cache-control"], "no-cache");
  const reply = await health;
  assert.equal(reply.status(), 200);
  assert.equal((await reply.json()).status, "ok");
  await page.locator("header").first().waitFor(WAIT);
  // The poll succeeded: the offline badge, shown until the first answer, goes away.
  await page.getByText("Hors-ligne").waitFor({ state: "hidden", ...WAIT });
  await context.close();
});

test("a page from another origin calls the engine with the identification headers", async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(`http://127.0.0.1:${otherSite.address().port}/`);
  const fen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
  const result = await page.evaluate(
    async ({ url, fen }) => {
      const r = await fetch(`${url}/api/engine/analyze`, {
        method: "POST",
        headers: {
          "Content-Type": "application/json",
          "X-PF-Client": "0123456789abcdef01234567",
          "X-PF-Version": "0.5.1",
        },
        body: JSON.stringify({ fen, depth: 8, multipv: 2, movesSan: ["e4"] }),
      });
      return { status: r.status, body: await r.json() };
    },
    { url: base, fen },
  );
  assert.equal(result.status, 200);
  assert.equal(result.body.fen, fen);
  assert.equal(result.body.lines.length, 2);
  assert.equal(result.body.opening.name, "Ouverture du Pion Roi");
  // A refused request still reaches the page with its French message.
  const refused = await page.evaluate(async (url) => {
    const r = await fetch(`${url}/api/engine/analyze`, {
      method: "POST",
      headers: {
        "Content-Type": "application/json",
        "X-PF-Client": "x",
        "X-PF-Version": "0.5.1",
      },
      body: JSON.stringify({ fen: "court" }),
    });
    return { status: r.status, body: await r.json() };
  }, base);
  assert.equal(refused.status, 400);
  assert.match(refused.body.error, /^FEN trop courte/);
  await context.close();
});
