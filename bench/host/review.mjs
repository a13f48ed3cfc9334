// The review of a 40-move game in the desktop program, from the click on "Analyser" in the
// library to the first verdict shown, against the same 81 searches at depth 8 sent straight to
// Stockfish (the same UCI lines the host sends: MultiPV, isready, position, go), interleaved.
// Runs inside an X server (bench/host/run starts one).
//   node bench/host/review.mjs <pawnforge> <stockfish> [cycles]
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

const [program, stockfish, cyclesArg] = process.argv.slice(2);
assert.ok(program && existsSync(program), `program not found: ${program}`);
assert.ok(stockfish && existsSync(stockfish), `engine not found: ${stockfish}`);
const CYCLES = Number(cyclesArg ?? 5);
const TARGET = 1.15;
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

// --- the baseline: a minimal UCI driver ---------------------------------------------------
function directEngine(path) {
  const child = spawn(path, [], { stdio: ["pipe", "pipe", "ignore"] });
  const lines = createInterface({ input: child.stdout });
  let waiting = null;
  lines.on("line", (line) => {
    if (waiting && line.startsWith(waiting.prefix)) {
      const w = waiting;
      waiting = null;
      w.done();
    }
  });
  const until = (prefix) => new Promise((done) => (waiting = { prefix, done }));
  const send = (line) => child.stdin.write(`${line}\n`);
  return {
    async start() {
      send("uci");
      await until("uciok");
      send("setoption name Threads value 2");
      send("setoption name Hash value 64");
    },
    async search(fen) {
      send("setoption name MultiPV value 1");
      send("isready");
      await until("readyok");
      send(`position fen ${fen}`);
      send("go depth 8 movetime 8000");
      await until("bestmove");
    },
    stop: () => child.kill("SIGKILL"),
  };
}

// --- the program through WebKit's WebDriver -----------------------------------------------
const dataHome = mkdtempSync(join(tmpdir(), "pawnforge-bench-review-"));
const store = join(dataHome, "com.pawnforge.desktop");
mkdirSync(store, { recursive: true });
// A loopback server address where nothing listens: every search is the local engine's.
writeFileSync(
  join(store, "pawnforge_settings_v1.json"),
  JSON.stringify({ serverUrl: "http://127.0.0.1:9" }),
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
  return performance.now() - t0;`;

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

const engine = directEngine(stockfish);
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
    for (const fen of FENS) await engine.search(fen);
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
    `review of a 40-move game (81 searches at depth 8): "Analyser" to first verdict ${median(host).toFixed(0)} ms,` +
      ` straight to Stockfish ${median(straight).toFixed(0)} ms, ratio ${ratio.toFixed(3)}` +
      ` (target ≤ ${TARGET}: ${ratio <= TARGET ? "within" : "ABOVE"}; ${CYCLES} cycles)`,
  );
} finally {
  engine.stop();
  if (session) await call("DELETE", `/session/${session}`).catch(() => {});
  driver.kill();
  rmSync(dataHome, { recursive: true, force: true });
}
