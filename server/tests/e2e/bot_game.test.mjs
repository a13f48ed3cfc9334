// A game against the bot in web mode, in a real browser against the real companion server: the
// page is served by the server and every bot move and analysis goes to it.
//   node server/tests/e2e/bot_game.test.mjs <pawnforge-server> [ui dist]
// Exits 77 (skipped) when the interface is not built.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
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
  console.log(`skipped: ${existsSync(serverBinary) ? dist + "/index.html" : serverBinary} missing`);
  process.exit(77);
}
const { dragMove, launchBrowser, newContext } = await import(
  pathToFileURL(join(root, "ui", "e2e", "support.mjs")).href
);
const { assertLoopbackOnly, blockedRequests } = await import(
  pathToFileURL(join(root, "ui", "e2e", "loopback.mjs")).href
);

const WAIT = { timeout: 60_000 };
let server, base, browser;
// The rooms' journal goes to a folder of the test's own, never the user's state folder.
const stateDir = mkdtempSync(join(tmpdir(), "pf-bot-game-"));

function startServer() {
  return new Promise((ok, fail) => {
    const child = spawn(
      serverBinary,
      [
        ...["--port", "0", "--bind", "127.0.0.1", "--engines", "2", "--ui", dist],
        ...["--state", mkdtempSync(join(stateDir, "s-"))],
      ],
      { stdio: ["ignore", "pipe", "inherit"] },
    );
    let out = "";
    child.stdout.on("data", (chunk) => {
      out += chunk;
      const m = out.match(/http:\/\/localhost:(\d+)\//);
      if (m) ok({ child, base: `http://127.0.0.1:${m[1]}` });
    });
    child.on("exit", (code) => fail(new Error(`server exited (${code}): ${out}`)));
  });
}

before(async () => {
  ({ child: server, base } = await startServer());
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  server?.kill("SIGTERM");
  rmSync(stateDir, { recursive: true, force: true });
  assertLoopbackOnly(blockedRequests, "a browser page");
});

/** The move list's rows as text ("1. e3 e5"). */
const rows = (page) =>
  page
    .getByTestId("move-list")
    .locator("> div")
    .evaluateAll((els) =>
      els.map((e) => [...e.children].map((c) => c.textContent).join(" ").trim()),
    );

/** Waits until the game shows `n` moves. */
async function waitForMoves(page, n) {
  await page.waitForFunction(
    (count) => {
      const list = document.querySelector('[data-testid="move-list"]');
      const cells = list ? [...list.querySelectorAll(":scope > div > span:not(:first-child)")] : [];
      return cells.filter((c) => c.textContent.trim() !== "").length === count;
    },
    n,
    WAIT,
  );
}

test("a game as White: three moves by drag, three replies, a hint, a take-back, resigning, the review", async () => {
  const context = await newContext(browser);
  await context.addInitScript((url) => {
    if (!sessionStorage.getItem("pf-e2e-seeded")) {
      localStorage.setItem("pawnforge_settings_v1", JSON.stringify({ serverUrl: url, name: "Zoé" }));
      sessionStorage.setItem("pf-e2e-seeded", "1");
    }
  }, base);
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  const dialogs = [];
  page.on("dialog", (d) => {
    dialogs.push(d.message());
    void d.accept();
  });
  const botMoves = [];
  page.on("response", (r) => {
    if (r.url() === `${base}/api/engine/bot-move`) botMoves.push(r.status());
  });

  await page.goto(`${base}/`);
  await page.getByText("Bonjour Zoé, on joue ?").waitFor(WAIT);
  await page.getByTestId("bot-card").getByRole("button", { name: "Blancs" }).click();
  await page.getByTestId("board-screen-bot_match").waitFor(WAIT);
  await page.getByText("Joue ton premier coup !").waitFor(WAIT);
  const botBar = page.getByTestId("player-bar-black");
  await botBar.getByText("Bot Équilibré (Humain)").waitFor(WAIT);
  await botBar.getByText("1400 Elo").waitFor(WAIT);

  // Moves that stay legal whatever the bot answers.
  const moves = [["e2", "e3"], ["g1", "f3"], ["b1", "c3"]];
  for (const [i, [from, to]] of moves.entries()) {
    await dragMove(page, from, to);
    await waitForMoves(page, 2 * i + 2);
  }
  assert.deepEqual(botMoves, [200, 200, 200]);
  const played = await rows(page);
  assert.equal(played.length, 3);
  assert.match(played[0], /^1\. e3 \S+$/);
  assert.match(played[1], /^2\. Cf3 \S+$/);
  assert.match(played[2], /^3\. Cc3 \S+$/);
  // The bot's bubble speaks after its moves.
  await botBar.locator("text=/^« .+ »$/").waitFor(WAIT);

  // A hint: the piece is circled on the board and named in the panel.
  await page.getByRole("button", { name: "Un indice" }).click();
  const hint = page.getByTestId("hint-text");
  await hint.getByText(/^Regarde ta pièce entourée, en [a-h][1-8]\.$/).waitFor(WAIT);
  await page.locator("cg-container svg.cg-shapes circle").first().waitFor({ state: "attached", ...WAIT });
  await page.getByRole("button", { name: "La solution" }).click();
  await hint.getByText(/ en [a-h][1-8].*\.$/).waitFor(WAIT);

  // Take back: the bot's last reply and the player's move before it.
  await page.getByTestId("bot-controls").getByRole("button", { name: "Reprendre" }).click();
  await waitForMoves(page, 4);
  assert.deepEqual(await rows(page), played.slice(0, 2));
  assert.equal(await hint.count(), 0);

  // Resign, confirmed in the app's own dialog (the browser's never opens).
  await page.getByTestId("bot-controls").getByRole("button", { name: "Abandonner" }).click();
  await page
    .getByRole("alertdialog", { name: "Abandonner la partie ?" })
    .getByRole("button", { name: "Abandonner" })
    .click();
  await page.getByTestId("bot-result").getByText("Abandon").waitFor(WAIT);
  assert.deepEqual(dialogs, []);
  await page.getByText("Partie enregistrée dans « Mes parties ».").waitFor(WAIT);

  // "Voir le bilan": the game reviewed by the server on the analysis board.
  await page.getByRole("button", { name: "Voir le bilan" }).click();
  await page.getByTestId("eval-graph").waitFor(WAIT);
  await page.getByTestId("summary-white").getByText("de précision").waitFor(WAIT);
  // The library gets the deep pass's accuracies, once it has refined the quick verdicts.
  await page.getByTestId("deep-progress").waitFor({ state: "detached", ...WAIT });

  // The finished game in the library, moves as played before the take-back's cut.
  await page.locator('header button[title="Mes parties"]').click();
  await page.getByText("Mes parties (1)").waitFor(WAIT);
  const row = page.getByText("Bot Équilibré (Humain) (1400)").locator("xpath=ancestor::div[contains(@class,'rounded-xl')][1]");
  await row.getByText("Défaite").waitFor(WAIT);
  await row.getByText("Abandon").waitFor(WAIT);
  await row.getByText("Zoé").waitFor(WAIT);
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("pawnforge_saved_games_v1")));
  assert.equal(stored.length, 1);
  assert.equal(stored[0].playerResult, "loss");
  assert.equal(stored[0].inProgress, undefined);
  assert.match(stored[0].pgn, /^1\. e3 \S+ 2\. Nf3 \S+ \*$/);
  // The review completed the same record.
  for (const side of ["white", "black"]) {
    assert.ok(stored[0].accuracy[side] >= 0 && stored[0].accuracy[side] <= 100, JSON.stringify(stored[0]));
  }
  assert.deepEqual(errors, []);
  await context.close();
});

test("a server that stops answering: the game waits with a message and goes on once it is back", async () => {
  const context = await newContext(browser);
  // A second server on a port of its own, stopped and started again during the game.
  let second = await startServer();
  await context.addInitScript((url) => {
    if (!sessionStorage.getItem("pf-e2e-seeded")) {
      localStorage.setItem("pawnforge_settings_v1", JSON.stringify({ serverUrl: url, botDelayMs: 0 }));
      sessionStorage.setItem("pf-e2e-seeded", "1");
    }
  }, second.base);
  const page = await context.newPage();
  await page.goto(`${base}/`);
  await page.getByTestId("bot-card").getByRole("button", { name: "Blancs" }).click();
  await dragMove(page, "e2", "e4");
  await waitForMoves(page, 2);

  second.child.kill("SIGTERM");
  await new Promise((r) => second.child.once("exit", r));
  await dragMove(page, "d2", "d4");
  await page.getByText("Le moteur ne répond pas. Vérifie la connexion au serveur.").waitFor(WAIT);
  // Not thinking any more, and the game is kept.
  assert.equal(await page.getByText("« Je réfléchis... »").count(), 0);
  await waitForMoves(page, 3);

  // The same address answers again: "Réessayer" and the bot plays.
  const port = new URL(second.base).port;
  second = await new Promise((ok, fail) => {
    const child = spawn(serverBinary, ["--port", port, "--bind", "127.0.0.1", "--engines", "1", "--state", mkdtempSync(join(stateDir, "s-"))], {
      stdio: ["ignore", "pipe", "inherit"],
    });
    let out = "";
    child.stdout.on("data", (c) => {
      out += c;
      if (/http:\/\/localhost:\d+\//.test(out)) ok({ child, base: second.base });
    });
    child.on("exit", (code) => fail(new Error(`server exited (${code}): ${out}`)));
  });
  try {
    await page.getByRole("button", { name: "Réessayer" }).click();
    await waitForMoves(page, 4);
    assert.equal(await page.getByText("Le moteur ne répond pas.", { exact: false }).count(), 0);
  } finally {
    second.child.kill("SIGTERM");
    await context.close();
  }
});
