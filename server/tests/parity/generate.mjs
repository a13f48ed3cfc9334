// Writes review-fixture.json: for a set of games, the raw Stockfish output of every search the
// interface's local review makes, and the review the interface builds from it. The server's
// tests rebuild the review from the same engine output and must produce the same record.
//
// Run from the repository root after `npm ci` in ui/:  node server/tests/parity/generate.mjs
import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, "..", "..", "..");
const uiDir = join(root, "ui");
const { createServer } = await import(
  pathToFileURL(join(uiDir, "node_modules", "vite", "dist", "node", "index.js"))
    .href
);

const vite = await createServer({
  root: uiDir,
  configFile: join(uiDir, "vite.config.ts"),
  server: { middlewareMode: true, hmr: false },
  appType: "custom",
  logLevel: "error",
});

try {
  const { localReview } = await vite.ssrLoadModule("/src/chess/review.ts");
  const { parseEngineOutput } = await vite.ssrLoadModule(
    "/src/chess/engine.ts",
  );
  const { UciEngine } = await vite.ssrLoadModule(
    "/src/chess/testing/uciEngine.ts",
  );

  const games = JSON.parse(
    readFileSync(join(root, "data", "vectors", "games.json"), "utf8"),
  ).map((g) => ({ name: g.name, pgn: g.pgn }));
  games.push(
    {
      name: "Set-up position with zeros for castling",
      pgn:
        '[White "Blanc"]\n[Black "Noir"]\n[SetUp "1"]\n' +
        '[FEN "r3k2r/pppq1ppp/2npbn2/2b1p3/2B1P3/2NPBN2/PPPQ1PPP/R3K2R w KQkq - 4 8"]\n\n' +
        "8. 0-0 0-0-0 9. Bxc5 dxc5 10. Bxe6 Qxe6 11. Qe3 Nd4 12. Nxd4 cxd4 *",
    },
    {
      name: "Comments, variations and marks",
      pgn:
        "1. e4 {[%clk 0:03:00]} c5 $1 (1... e5 2. Nf3) 2. Nf3!? d6 3. d4 cxd4 4. Nxd4 Nf6 " +
        "5. Nc3 a6 6. Be3 e5 7. Nb3 Be6 8. f3 Be7 9. Qd2 O-O 10. O-O-O Nbd7 11. g4 b5 *",
    },
  );

  const engine = new UciEngine();
  const fixture = [];
  for (const game of games) {
    const searches = [];
    const analyzer = async (fen, depth, multipv) => {
      const output = await engine.analyze(fen, depth, multipv);
      searches.push(output);
      return parseEngineOutput(fen, output);
    };
    const review = await localReview(analyzer, game.pgn);
    fixture.push({ name: game.name, pgn: game.pgn, searches, review });
  }
  await engine.stop();
  writeFileSync(
    join(here, "review-fixture.json"),
    `${JSON.stringify(fixture)}\n`,
  );
  console.log(`review-fixture.json: ${fixture.length} games`);
} finally {
  await vite.close();
}
