import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { PositionAnalysis } from '../chess/engine';
import type { GameReview } from '../chess/review';
import { resetStoreForTests } from '../platform/store';
import { deferred, GAME_30, reviewOf } from '../analysis/testing/reviewFixture';
import { AppController } from './appController';

const flush = () => new Promise((r) => setTimeout(r, 0));
const EXERCISE = {
  fenBefore: 'r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3',
  playerColor: 'black' as const,
  gameLabel: 'Partie 2',
  moveNumber: 3,
  playedSan: 'Nd4',
};

let app: AppController | null = null;
let reviews: ReturnType<typeof deferred<GameReview>>[] = [];
/** Every live analysis answers at once with a best move of the side to move. */
const answer = (fen: string): PositionAnalysis => ({
  fen,
  turn: fen.split(' ')[1] === 'b' ? 'black' : 'white',
  evalCpWhite: 20,
  mateWhite: null,
  winPercentWhite: 51.8,
  opening: null,
  lines: [
    {
      multipv: 1,
      evalCpWhite: 20,
      mateWhite: null,
      bestUci: fen.split(' ')[1] === 'b' ? 'g8f6' : 'b1c3',
      bestSan: '',
      pvUci: [],
      pvSan: [],
    },
  ],
});

let asked: string[] = [];

function start(desktop = false) {
  reviews = [];
  asked = [];
  app = new AppController({
    desktop,
    address: { search: '', dropQuery() {} },
    requestAnalysis: async (_b, fen) => {
      asked.push(fen);
      return answer(fen);
    },
    requestReview: () => {
      const d = deferred<GameReview>();
      reviews.push(d);
      return d.promise;
    },
    healthCheck: async () => false,
    playSound: () => {},
    applySoundSettings: () => {},
  });
  app.start();
  return app;
}

beforeEach(() => {
  localStorage.clear();
  resetStoreForTests();
});
afterEach(() => {
  app?.dispose();
  app = null;
});

describe('analysis flows of the main view', () => {
  it('previewing shows the position before the mistake with both arrows; a step ends it', async () => {
    const a = start();
    a.openAnalysis(GAME_30);
    reviews[0].resolve(reviewOf(GAME_30, { 3: 'blunder' }));
    await flush();
    a.analysis.goToPly(3);
    const entry = a.analysis.matchedEntry.value!;
    a.analysis.togglePreview();
    expect(a.board.boardInput.value).toMatchObject({ fen: entry.fenBefore, movableColor: 'none' });
    expect(a.board.shapes.value.map((s) => s.brush)).toEqual(['red', 'green']);

    a.analysis.goForward();
    expect(a.analysis.previewing.value).toBe(false);
    expect(a.board.boardInput.value.fen).toBe(a.analysis.current.value.fen);
    expect(a.board.shapes.value).toEqual([]);
  });

  it('an exercise starts from its position, advised side at the bottom; the engine arrow comes after the first move', async () => {
    const a = start();
    a.openAnalysis(GAME_30); // a review still running is dropped
    a.openPractice(EXERCISE);
    await flush();
    expect([a.mode.value, a.orientation.value]).toEqual(['analysis', 'black']);
    expect(a.board.boardInput.value.fen).toBe(EXERCISE.fenBefore);
    expect(a.board.shapes.value).toEqual([]);
    a.boardMove('g8f6');
    await flush();
    expect(a.board.shapes.value).toEqual([{ orig: 'b1', dest: 'c3', brush: 'green' }]);
    expect(a.analysis.loading.value).toBe(false);
  });

  it.each([
    ['the desktop waits for the local review before analysing the board', true, 0],
    ['web mode analyses the board during the review', false, 1],
  ])('%s', async (_name, desktop, during) => {
    const a = start(desktop);
    a.openAnalysis(GAME_30);
    await flush();
    expect(asked).toHaveLength(during);
    reviews[0].resolve(reviewOf(GAME_30));
    await flush();
    // The review shows the first move; its position is analysed now.
    expect(asked.at(-1)).toBe(a.analysis.current.value.fen);
  });

  it('an unplayable exercise changes nothing', () => {
    const a = start();
    a.navigateTo('home');
    a.openPractice({ ...EXERCISE, fenBefore: '8/8/8/8/8/8/8/8 w - - 0 1' });
    expect(a.mode.value).toBe('home');
  });

  it('a chosen file that is not text ends on the analysis entry card with its reason', async () => {
    const a = start();
    await a.importPgnFile({ text: async () => '\u0000\u0001PK\u0003\u0004' });
    expect(a.mode.value).toBe('analysis');
    expect(a.analysis.error.value).toBe("Fichier illisible : ce fichier n'est pas un texte PGN.");
    expect(a.library.games.value).toEqual([]);
  });

  it('"Jouer d\'ici" starts a bot game from the shown position for the side to move', () => {
    const a = start();
    a.navigateTo('analysis');
    a.boardMove('e2e4');
    const fen = a.analysis.current.value.fen;
    a.playFromHere();
    expect(a.mode.value).toBe('bot_match');
    expect(a.bot.match.value?.humanColor).toBe('black');
    expect(a.bot.tree.value.root.fen).toBe(fen);
  });
});
