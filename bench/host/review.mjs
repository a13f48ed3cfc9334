// The review of a 40-move game in the desktop program against the same review computed in Node
// with the same searches sent straight to two Stockfish processes (one thread, 16 MB, the same
// UCI lines as the host's review engines), interleaved.
//   quick: from the click on "Analyser" in the library to the first verdict shown (the
//          "Rapide" setting), against the quick pass's searches;
//   deep:  from the click to the end of the deep pass (the "Approfondi" setting), against the
//          quick and the deep passes' searches.
// Runs inside an X server (bench/host/run starts one).
//   node bench/host/review.mjs <pawnforge> <stockfish> [cycles] [quick|deep]
import { strict as assert } from "node:assert";
import { spawn } from "node:child_process";
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath, pathToFileURL } from "node:url";

const [program, stockfish, cyclesArg, budgetArg] = process.argv.slice(2);
const BUDGET = budgetArg === "deep" ? "deep" : "quick";
assert.ok(program && existsSync(program), `program not found: ${program}`);
assert.ok(stockfish && existsSync(stockfish), `engine not found: ${stockfish}`);
const CYCLES = Number(cyclesArg ?? 5);
const TARGET = BUDGET === "deep" ? 1.1 : 1.15;
const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), "..", "..");
const modules = join(ROOT, "ui", "node_modules", "chessops");
const { parsePgn, startingPosition } = await import(
  pathToFileURL(join(modules, "dist/esm/pgn.js")).href
);
const { parseSan } = await import(
  pathToFileURL(join(modules, "dist/esm/san.js")).href
);
const { makeFen } = await import(
  pathToFileURL(join(modules, "dist/esm/fen.js")).href
);

// --- the game: the first 40 moves of the fixture, and its 81 positions -------------------
const fixture = readFileSync(
  join(ROOT, "ui", "bench", "fixtures", "game-60-moves.pgn"),
  "utf8",
);
const game = parsePgn(fixture)[0];
const sans = [...game.moves.mainline()].slice(0, 80).map((m) => m.san);
let movetext = "";
sans.forEach(
  (san, i) => (movetext += i % 2 ? `${san} ` : `${i / 2 + 1}. ${san} `),
);
const PGN = `[White "Stockfish A"]\n[Black "Stockfish B"]\n[Result "*"]\n\n${movetext}*`;
const pos = startingPosition(game.headers).unwrap();
const FENS = [makeFen(pos.toSetup())];
for (const san of sans) {
  pos.play(parseSan(pos, san));
  FENS.push(makeFen(pos.toSetup()));
}
assert.equal(FENS.length, 81);

// --- the program through WebKit's WebDriver -----------------------------------------------
const dataHome = mkdtempSync(join(tmpdir(), "pawnforge-bench-review-"));
const store = join(dataHome, "com.pawnforge.desktop");
mkdirSync(store, { recursive: true });
// A loopback server address where nothing listens: every search is the local engine's.
writeFileSync(
  join(store, "pawnforge_settings_v1.json"),
  JSON.stringify({ serverUrl: "http://127.0.0.1:9", reviewBudget: BUDGET }),
);
writeFileSync(
  join(store, "pawnforge_saved_games_v1.json"),
  JSON.stringify([
    {
      id: "import_1700000000000",
      timestamp: 1_700_000_000_000,
      playedAt: "14/11/2023 22:13:20",
      mode: "imported",
      whiteName: "Stockfish A",
      blackName: "Stockfish B",
      resultLabel: "*",
      pgn: PGN,
    },
  ]),
);

const port = await new Promise((ok) => {
  const s = createServer().listen(0, "127.0.0.1", () => {
    const { port: p } = s.address();
    s.close(() => ok(p));
  });
});
const driver = spawn("WebKitWebDriver", [`--port=${port}`], {
  env: { ...process.env, XDG_DATA_HOME: dataHome, NO_AT_BRIDGE: "1" },
  stdio: ["ignore", "ignore", "inherit"],
});
const base = `http://127.0.0.1:${port}`;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function call(method, path, body) {
  const r = await fetch(base + path, {
    method,
    headers: { "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const reply = await r.json();
  if (!r.ok)
    throw new Error(`${method} ${path}: ${JSON.stringify(reply.value)}`);
  return reply.value;
}
let session = null;
const inPage = async (body, ...args) => {
  const { value, error } = await call(
    "POST",
    `/session/${session}/execute/async`,
    {
      script: `const done = arguments[arguments.length - 1];
      (async (...args) => { ${body} })(...Array.from(arguments).slice(0, -1))
        .then((value) => done({ value }), (err) => done({ error: String(err && err.message) }));`,
      args,
    },
  );
  if (error) throw new Error(error);
  return value;
};

// One review as the user starts it: "Mes parties", then the game's "Analyser".
const REVIEW = `
  const until = (find) => new Promise((ok, fail) => {
    const found = find();
    if (found) return ok(found);
    const timer = setTimeout(() => { observer.disconnect(); fail(new Error('délai dépassé')); }, 110000);
    const observer = new MutationObserver(() => {
      const f = find();
      if (f) { observer.disconnect(); clearTimeout(timer); ok(f); }
    });
    observer.observe(document.body, { subtree: true, childList: true, attributes: true });
  });
  document.querySelector('header button[title="Mes parties"]').click();
  const row = await until(() => [...document.querySelectorAll('main button')].find((b) => b.textContent === 'Analyser'));
  const t0 = performance.now();
  row.click();
  await until(() => document.querySelector('[data-testid="verdict-card"][data-style]'));
  if (${JSON.stringify(BUDGET)} === 'deep') {
    await until(() => !document.querySelector('[data-testid="deep-progress"]'));
  }
  return performance.now() - t0;`;

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

// The same review in Node: the interface's own review code, two engines straight over UCI.
const { createServer: createVite } = await import(
  pathToFileURL(join(ROOT, "ui", "node_modules", "vite", "dist", "node", "index.js")).href
);
const vite = await createVite({
  root: join(ROOT, "ui"),
  configFile: join(ROOT, "ui", "vite.config.ts"),
  server: { middlewareMode: true, hmr: false },
  appType: "custom",
  logLevel: "error",
});
const { localReview } = await vite.ssrLoadModule("/src/chess/review.ts");
const { parseEngineOutput } = await vite.ssrLoadModule("/src/chess/engine.ts");
const { UciEngine, REVIEW_ENGINE } = await vite.ssrLoadModule("/src/chess/testing/uciEngine.ts");
const reviewEngines = [new UciEngine(stockfish, REVIEW_ENGINE), new UciEngine(stockfish, REVIEW_ENGINE)];
const waiting = [0, 0];
const twoEngines = async (fen, depth, multipv, nodes) => {
  const k = waiting[0] <= waiting[1] ? 0 : 1;
  waiting[k]++;
  try {
    return parseEngineOutput(fen, await reviewEngines[k].analyze(fen, depth, multipv, nodes));
  } finally {
    waiting[k]--;
  }
};
const engine = {
  start: async () => {},
  stop: () => {
    for (const e of reviewEngines) void e.stop();
    void vite.close();
  },
};
try {
  for (let up = false; !up;) {
    try {
      await call("GET", "/status");
      up = true;
    } catch {
      await sleep(200);
    }
  }
  session = (
    await call("POST", "/session", {
      capabilities: {
        alwaysMatch: {
          "webkitgtk:browserOptions": { binary: program, args: [] },
        },
      },
    })
  ).sessionId;
  await call("POST", `/session/${session}/timeouts`, { script: 120000 });
  for (;;) {
    const drawn = await inPage(
      `return !!document.querySelector('header');`,
    ).catch(() => false);
    if (drawn) break;
    await sleep(250);
  }
  await engine.start();
  const direct = async () => {
    const t0 = performance.now();
    await localReview(twoEngines, PGN, { budget: "quick" });
    if (BUDGET === "deep") await localReview(twoEngines, PGN, { budget: "deep" });
    return performance.now() - t0;
  };
  // Warm-up: the page's code, both engines' hash tables and caches.
  await inPage(REVIEW);
  await direct();
  const host = [];
  const straight = [];
  const ratios = [];
  for (let i = 0; i < CYCLES; i++) {
    let h, d;
    if (i % 2) {
      d = await direct();
      h = await inPage(REVIEW);
    } else {
      h = await inPage(REVIEW);
      d = await direct();
    }
    host.push(h);
    straight.push(d);
    ratios.push(h / d);
  }
  const ratio = median(ratios);
  console.log(
    `review of a 40-move game, ${BUDGET === "deep" ? '"Analyser" to the end of the deep pass' : '"Analyser" to the first verdict (quick pass)'}:` +
      ` ${median(host).toFixed(0)} ms, the same review straight to two Stockfish ${median(straight).toFixed(0)} ms, ratio ${ratio.toFixed(3)}` +
      ` (target ≤ ${TARGET}: ${ratio <= TARGET ? "within" : "ABOVE"}; ${CYCLES} cycles)`,
  );
} finally {
  engine.stop();
  if (session) await call("DELETE", `/session/${session}`).catch(() => {});
  driver.kill();
  rmSync(dataHome, { recursive: true, force: true });
}
