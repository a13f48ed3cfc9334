// @vitest-environment jsdom
// The library diagnosis of 25 Chess.com games (the fixtures' games, cut to 40 moves) reviewed
// on the local engine, from the click to the figures, against the same searches sent straight to
// Stockfish one after another. Then the same diagnosis when every game was reviewed before:
// no engine at all, only the kept reviews and the figures.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, bench, describe } from 'vitest';
import { commandAnalyzer, type Analyzer } from '../src/chess/engine';
import { localReview } from '../src/chess/review';
import { UciEngine } from '../src/chess/testing/uciEngine';
import { MoveTree } from '../src/chess/tree';
import { LibraryDiagnosisController } from '../src/diagnosis/libraryDiagnosisController';
import type { SavedGame } from '../src/savedGames/library';
import { resetStoreForTests } from '../src/platform/store';
import { pairedBench } from './paired';

// Runs from ui/ (bench/ui/run); the jsdom page has no file address of its own.
const MONTHS = join(process.cwd(), '..', 'server/tests/fixtures/chesscom/player/ana_fr/games/2026');
const BUDGET = 'quick';

function fixtureGames(count: number): SavedGame[] {
  const games: SavedGame[] = [];
  for (const file of readdirSync(MONTHS).sort()) {
    const month = JSON.parse(readFileSync(join(MONTHS, file), 'utf8')) as {
      games: { uuid: string; pgn: string; white: { username: string } }[];
    };
    for (const g of month.games) {
      const tree = new MoveTree();
      tree.loadPgnMoves(g.pgn);
      const cut = new MoveTree();
      for (const n of tree.getMainlineNodes().slice(0, 80)) cut.playUci(n.uci!);
      games.push({
        id: g.uuid,
        timestamp: games.length,
        playedAt: '01/10/2026 12:00:00',
        mode: 'chesscom',
        whiteName: g.white.username,
        blackName: 'adversaire',
        resultLabel: 'Victoire',
        playerResult: 'win',
        playerColor: g.white.username.toLowerCase() === 'ana_fr' ? 'white' : 'black',
        pgn: cut.toPgn(),
      });
    }
  }
  return games.slice(0, count);
}

function diagnose(library: SavedGame[], analyzer: Analyzer, count: number) {
  const ctl = new LibraryDiagnosisController({
    games: () => library,
    saveGames: () => {},
    reviewGame: (pgn) => localReview(analyzer, pgn, { budget: BUDGET }),
    failureText: (e) => String(e),
  });
  ctl.gameCount.value = count;
  return ctl;
}

const library25 = fixtureGames(25);
const rawEngine = new UciEngine();
const reviewEngine = new UciEngine();
afterAll(() => Promise.all([rawEngine.stop(), reviewEngine.stop()]));

// The searches the reviews make, recorded once, for the baseline to send one after another.
const searches: [string, number, number][] = [];
const recording: Analyzer = (fen, depth, multipv, nodes) => {
  searches.push([fen, multipv, nodes ?? 0]);
  return commandAnalyzer(reviewEngine.invoke)(fen, depth, multipv, nodes);
};
const reviewAnalyzer = commandAnalyzer(reviewEngine.invoke);

describe('library diagnosis', () => {
  pairedBench({
    id: 'library-diagnosis-25-games',
    title: 'Library diagnosis of 25 games of 40 moves, quick review budget',
    target: 1.1,
    baseline: {
      name: 'the same searches straight to Stockfish',
      prepare: async () => {
        if (searches.length > 0) return;
        resetStoreForTests();
        localStorage.clear();
        await diagnose(library25, recording, 25).run(true);
      },
      run: async () => {
        for (const [fen, multipv, nodes] of searches)
          await rawEngine.analyze(fen, 0, multipv, nodes);
      },
    },
    candidate: {
      name: 'LibraryDiagnosisController.run (every game reviewed)',
      prepare: () => {
        resetStoreForTests();
        localStorage.clear();
      },
      run: async () => {
        const ctl = diagnose(library25, reviewAnalyzer, 25);
        await ctl.run(true);
        if (ctl.scan.peek()?.gamesAnalyzed !== 25) throw new Error('games were lost');
      },
    },
    time: 0,
    iterations: 3,
    warmupIterations: 1,
  });
});

describe('library diagnosis of kept reviews', () => {
  const library50 = fixtureGames(50);
  let ready = false;
  bench(
    'cards for 50 games already reviewed (target: under 300 ms)',
    async () => {
      const ctl = diagnose(library50, reviewAnalyzer, 50);
      await ctl.run();
      if (ctl.scan.peek()?.gamesAnalyzed !== 50) throw new Error('games were lost');
    },
    {
      setup: async () => {
        if (ready) return;
        resetStoreForTests();
        localStorage.clear();
        await diagnose(library50, reviewAnalyzer, 50).run(true);
        ready = true;
      },
      time: 0,
      iterations: 10,
    },
  );
});
