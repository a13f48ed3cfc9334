import { describe, expect, it, vi } from 'vitest';
import type { GameReview, ReviewPly } from '../chess/review';
import { MoveTree } from '../chess/tree';
import { NEUTRAL_EVAL } from '../board/evalValue';
import type { SavedGame } from '../library/library';
import {
  AnalysisController,
  matchReviewEntry,
  UNREADABLE_PGN,
  type AnalysisDeps,
} from './analysisController';

const GAME = '[White "Ana"]\n[Black "Bo"]\n\n1. e4 e5 2. Nf3 Nc6 *';

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/** A review whose entries carry the real positions of the game. */
function reviewOf(pgn: string): GameReview {
  const tree = new MoveTree();
  tree.loadPgnMoves(pgn);
  const plies = tree.getMainlineNodes().map((n): ReviewPly => ({
    ply: n.ply,
    mover: n.ply % 2 ? 'white' : 'black',
    san: n.san!,
    uci: n.uci!,
    fenBefore: tree.getNode(n.parentId!)!.fen,
    fenAfter: n.fen,
    evalCpWhite: 20 * n.ply,
    mateWhite: null,
    winPercentWhite: 50 + n.ply,
    accuracy: 90,
    classification: 'good',
    bestSan: n.san!,
    bestUci: n.uci!,
    playedText: '',
    bestText: '',
    commentFr: '',
  }));
  return {
    headers: { white: 'Ana', black: 'Bo' },
    opening: { eco: 'C44', name: 'Partie du Cavalier du Roi' },
    whiteSummary: { accuracy: 91.5, best: 0, good: 2, inaccuracy: 0, mistake: 0, blunder: 0 },
    blackSummary: { accuracy: 88.2, best: 0, good: 2, inaccuracy: 0, mistake: 0, blunder: 0 },
    plies,
  };
}

function setup(library: SavedGame[] = []) {
  const reviews: ReturnType<typeof deferred<GameReview>>[] = [];
  const deps: AnalysisDeps = {
    serverUrl: () => 'http://127.0.0.1:4100',
    requestReview: vi.fn(() => {
      const d = deferred<GameReview>();
      reviews.push(d);
      return d.promise;
    }),
    library: () => library,
    saveGames: vi.fn(),
    now: () => 1_700_000_000_000,
  };
  return { ctl: new AnalysisController(deps), deps, reviews };
}

const fileOf = (text: string) => ({ text: async () => text });
const flush = () => new Promise((r) => setTimeout(r, 0));

describe('AnalysisController.load', () => {
  it('shows loading, then the review with the first move selected and the accuracies stored', async () => {
    const saved: SavedGame = {
      id: 'bot_1_abcd',
      timestamp: 1,
      playedAt: '',
      mode: 'bot',
      whiteName: 'Ana',
      blackName: 'Bot',
      resultLabel: 'Victoire',
      pgn: GAME,
    };
    const { ctl, deps, reviews } = setup();
    ctl.remembered.value = { evalCpWhite: 300, mateWhite: null, winPercentWhite: 75 };
    expect(ctl.load(GAME, saved)).toBe(4);
    expect(ctl.loading.value).toBe(true);
    expect(ctl.current.value.ply).toBe(0);
    expect(ctl.remembered.value).toEqual(NEUTRAL_EVAL);
    expect(deps.requestReview).toHaveBeenCalledWith('http://127.0.0.1:4100', GAME);

    reviews[0].resolve(reviewOf(GAME));
    await flush();
    expect(ctl.loading.value).toBe(false);
    expect(ctl.current.value.san).toBe('e4');
    expect(ctl.matchedEntry.value?.ply).toBe(1);
    expect(deps.saveGames).toHaveBeenCalledWith([
      {
        ...saved,
        accuracy: { white: 91.5, black: 88.2 },
        openingName: 'Partie du Cavalier du Roi',
      },
    ]);
  });

  it('drops the review of a game that was replaced meanwhile', async () => {
    const { ctl, reviews } = setup();
    ctl.load(GAME);
    ctl.load('1. d4 d5 *');
    reviews[0].resolve(reviewOf(GAME));
    await flush();
    expect(ctl.review.value).toBeNull();
    expect(ctl.loading.value).toBe(true);
    expect(ctl.current.value.ply).toBe(0);

    ctl.restart();
    reviews[1].reject(new Error('Erreur Game Review (500)'));
    await flush();
    expect(ctl.error.value).toBeNull();
    expect(ctl.loading.value).toBe(false);
  });

  it.each([
    [new Error('Erreur Game Review (500)'), 'Bilan impossible : Erreur Game Review (500)'],
    [new Error(''), 'Bilan impossible : erreur serveur'],
    ['raw', 'Bilan impossible : erreur serveur'],
  ])('a failed review reads %j', async (failure, text) => {
    const { ctl, reviews } = setup();
    ctl.load(GAME);
    reviews[0].reject(failure);
    await flush();
    expect(ctl.error.value).toBe(text);
    expect(ctl.loading.value).toBe(false);
    // The game stays navigable.
    ctl.goToEnd();
    expect(ctl.current.value.ply).toBe(4);
  });

  it('text without a move leaves an empty board and the unreadable-file error', () => {
    const { ctl, deps } = setup();
    expect(ctl.load('[Event "x"]\n\n*')).toBe(0);
    expect(ctl.error.value).toBe(UNREADABLE_PGN);
    expect(ctl.loading.value).toBe(false);
    expect(deps.requestReview).not.toHaveBeenCalled();
  });
});

describe('AnalysisController.readPgnFile', () => {
  it('stores a new readable file as an imported game with its header names', async () => {
    const { ctl, deps } = setup();
    const { record } = await ctl.readPgnFile(fileOf(GAME));
    expect(record).toMatchObject({
      id: 'import_1700000000000',
      mode: 'imported',
      whiteName: 'Ana',
      blackName: 'Bo',
      resultLabel: 'Importée',
      pgn: GAME,
    });
    expect(deps.saveGames).toHaveBeenCalledWith([record]);
  });

  it('reuses the library record holding the same text', async () => {
    const known = { id: 'cc_9', pgn: GAME, mode: 'chesscom' } as SavedGame;
    const { ctl } = setup([known]);
    expect((await ctl.readPgnFile(fileOf(GAME))).record).toBe(known);
  });

  it('stores nothing for a file without moves', async () => {
    const { ctl, deps } = setup();
    await ctl.readPgnFile(fileOf('[White "A"]\n\n*'));
    expect(deps.saveGames).not.toHaveBeenCalled();
  });
});

describe('matchReviewEntry', () => {
  it('matches main-line nodes only, not a variation at the same depth nor the root', () => {
    const review = reviewOf(GAME);
    const tree = new MoveTree();
    tree.loadPgnMoves(GAME);
    tree.goToStart();
    expect(matchReviewEntry(review, tree.current)).toBeNull();
    const e4 = tree.goForward();
    expect(matchReviewEntry(review, e4)?.san).toBe('e4');
    const c5 = tree.playUci('c7c5')!;
    expect(matchReviewEntry(review, c5)).toBeNull();
    tree.goToEnd();
    tree.playUci('f1c4');
    expect(matchReviewEntry(review, tree.current)).toBeNull();
  });
});
