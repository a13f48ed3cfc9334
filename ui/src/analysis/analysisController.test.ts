import { describe, expect, it, vi } from 'vitest';
import type { GameReview, ReviewBudget } from '../chess/review';
import { MoveTree } from '../chess/tree';
import { NEUTRAL_EVAL } from '../board/evalValue';
import type { SavedGame } from '../savedGames/library';
import {
  AnalysisController,
  matchReviewEntry,
  UNREADABLE_PASTE,
  UNREADABLE_PGN,
  type AnalysisDeps,
} from './analysisController';
import { NOT_TEXT, READ_FAILED, SERVER_PGN_LIMIT } from './pgnInput';
import { deferred, GAME_30, reviewOf } from './testing/reviewFixture';

const GAME = '[White "Ana"]\n[Black "Bo"]\n\n1. e4 e5 2. Nf3 Nc6 *';

function setup(library: SavedGame[] = [], budget: ReviewBudget = 'quick') {
  const reviews: ReturnType<typeof deferred<GameReview>>[] = [];
  const deps: AnalysisDeps = {
    serverUrl: () => 'http://127.0.0.1:4100',
    reviewBudget: () => budget,
    requestReview: vi.fn(() => {
      const d = deferred<GameReview>();
      reviews.push(d);
      return d.promise;
    }),
    library: () => library,
    saveGames: vi.fn(),
    now: () => 1_700_000_000_000,
    confirmRestart: vi.fn(() => true),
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
    expect(deps.requestReview).toHaveBeenCalledWith('http://127.0.0.1:4100', GAME, {
      budget: 'quick',
      onProgress: expect.any(Function),
    });

    reviews[0].resolve(reviewOf(GAME));
    await flush();
    expect(ctl.loading.value).toBe(false);
    expect(ctl.current.value.san).toBe('e4');
    expect(ctl.matchedEntry.value?.ply).toBe(1);
    expect(deps.saveGames).toHaveBeenCalledWith([
      {
        ...saved,
        accuracy: { white: 91.5, black: 88.2 },
        openingName: 'Partie Espagnole (Ruy Lopez)',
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

    await ctl.restart();
    reviews[1].reject(new Error('Erreur Game Review (500)'));
    await flush();
    expect(ctl.error.value).toBeNull();
    expect(ctl.loading.value).toBe(false);
  });

  it.each([
    [new Error('Erreur Game Review (500)'), 'Bilan impossible : Erreur Game Review (500)'],
    [new TypeError('Failed to fetch'), 'Bilan impossible : serveur PawnForge injoignable'],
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

describe('review progress', () => {
  it('counts the searches while the review runs, and only for the tree it was asked for', async () => {
    const { ctl, deps, reviews } = setup();
    ctl.load(GAME);
    const report = vi.mocked(deps.requestReview).mock.calls[0][2]!.onProgress!;
    report(0, 5);
    report(2, 5);
    expect(ctl.progress.value).toEqual({ done: 2, total: 5 });
    reviews[0].resolve(reviewOf(GAME));
    await flush();
    expect(ctl.progress.value).toBeNull();

    ctl.load(GAME);
    const stale = vi.mocked(deps.requestReview).mock.calls[1][2]!.onProgress!;
    await ctl.restart();
    stale(3, 5);
    expect(ctl.progress.value).toBeNull();
  });
});

describe('two passes', () => {
  const saved: SavedGame = {
    id: 'import_1',
    timestamp: 1,
    playedAt: '',
    mode: 'imported',
    whiteName: 'Ana',
    blackName: 'Bo',
    resultLabel: '*',
    pgn: GAME,
  };

  it('shows the quick verdicts, then refines them in place and stores only the deep result', async () => {
    const { ctl, deps, reviews } = setup([], 'deep');
    ctl.load(GAME, saved);
    const quick = reviewOf(GAME);
    reviews[0].resolve(quick);
    await flush();
    expect(ctl.review.value).toBe(quick);
    expect(ctl.loading.value).toBe(false);
    expect(ctl.deepProgress.value).toEqual({ done: 0, total: 5 });
    expect(deps.saveGames).not.toHaveBeenCalled();
    const [, , options] = vi.mocked(deps.requestReview).mock.calls[1];
    expect(options?.budget).toBe('deep');
    options!.onProgress!(3, 5);
    expect(ctl.deepProgress.value).toEqual({ done: 3, total: 5 });

    ctl.goToPly(3);
    const deep = reviewOf(GAME);
    deep.whiteSummary.accuracy = 97.5;
    reviews[1].resolve(deep);
    await flush();
    expect(ctl.review.value).toBe(deep);
    expect(ctl.current.value.ply).toBe(3);
    expect(ctl.deepProgress.value).toBeNull();
    expect(deps.saveGames).toHaveBeenCalledTimes(1);
    expect(vi.mocked(deps.saveGames).mock.calls[0][0][0].accuracy).toEqual({
      white: 97.5,
      black: 88.2,
    });
  });

  it('keeps the quick verdicts when the deep pass fails, and drops a deep pass for another game', async () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { ctl, reviews } = setup([], 'deep');
    ctl.load(GAME);
    const quick = reviewOf(GAME);
    reviews[0].resolve(quick);
    await flush();
    reviews[1].reject(new Error('Stockfish s’est arrêté'));
    await flush();
    expect(ctl.review.value).toBe(quick);
    expect(ctl.error.value).toBeNull();
    expect(ctl.deepProgress.value).toBeNull();
    expect(logged).toHaveBeenCalled();

    ctl.load(GAME);
    reviews[2].resolve(reviewOf(GAME));
    await flush();
    ctl.restart();
    reviews[3].resolve(reviewOf(GAME));
    await flush();
    expect(ctl.review.value).toBeNull();
    logged.mockRestore();
  });
});

describe('navigation through a review', () => {
  const verdicts = { 5: 'inaccuracy', 12: 'blunder', 20: 'missed_win' } as const;
  it.each<[string, number, Record<number, string>, number]>([
    ['from the start to the first error', 0, verdicts, 5],
    ['from one error to the next', 5, verdicts, 12],
    ['between two errors', 14, verdicts, 20],
    ['from the last error back to the first', 20, verdicts, 5],
    ['after the last error back to the first', 29, verdicts, 5],
    ['nowhere without an error', 7, {}, 7],
  ])('"Erreur suivante" %s', async (_name, from, marks, to) => {
    const { ctl, reviews } = setup();
    ctl.load(GAME_30);
    reviews[0].resolve(reviewOf(GAME_30, marks as never));
    await flush();
    ctl.goToPly(from);
    ctl.nextMistake();
    expect(ctl.current.value.ply).toBe(to);
  });

  it('"Erreur suivante" does nothing without a review', () => {
    const { ctl } = setup();
    ctl.load(GAME_30);
    ctl.goToPly(3);
    ctl.nextMistake();
    expect(ctl.current.value.ply).toBe(3);
  });

  it('tries the better move as a variation, and selects it when it already exists', async () => {
    const { ctl, reviews } = setup();
    ctl.load(GAME_30);
    const review = reviewOf(GAME_30, { 4: 'mistake' });
    reviews[0].resolve(review);
    await flush();
    ctl.goToPly(4);
    ctl.togglePreview();
    expect(ctl.previewing.value).toBe(true);
    ctl.tryBetterMove();
    const tried = ctl.current.value;
    expect([tried.ply, tried.uci]).toEqual([4, review.plies[3].bestUci]);
    // A variation at the same depth has no review entry.
    expect(ctl.matchedEntry.value).toBeNull();
    const count = ctl.tree.value.nodes.size;
    expect(count).toBe(32);
    ctl.goToPly(4);
    ctl.tryBetterMove();
    expect(ctl.current.value.id).toBe(tried.id);
    expect(ctl.tree.value.nodes.size).toBe(count);
  });
});

describe('AnalysisController.openPractice', () => {
  const entry = {
    fenBefore: 'r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3',
    playerColor: 'black' as const,
    gameLabel: 'Partie contre Zed',
    moveNumber: 3,
    playedSan: 'Nd4',
  };

  it('opens the position with its prompt, dropping a review still running', async () => {
    const { ctl, reviews } = setup();
    ctl.load(GAME);
    expect(ctl.openPractice(entry, 'fr')).toBe(true);
    expect(ctl.practiceText.value).toBe(
      'Partie contre Zed, coup 3. À toi de trouver mieux que Cd4.',
    );
    expect([ctl.loading.value, ctl.hasMoves.value]).toEqual([false, true]);
    expect(ctl.tree.value.root.fen).toBe(entry.fenBefore);
    reviews[0].resolve(reviewOf(GAME));
    await flush();
    expect([ctl.review.value, ctl.current.value.ply]).toEqual([null, 0]);
  });

  it.each(['8/8/8/8/8/8/8/8 w - - 0 1', 'pas une position'])(
    'changes nothing for the unplayable %j',
    (fenBefore) => {
      const { ctl } = setup();
      ctl.load(GAME);
      const tree = ctl.tree.value;
      expect(ctl.openPractice({ ...entry, fenBefore }, 'fr')).toBe(false);
      expect([ctl.tree.value, ctl.loading.value]).toEqual([tree, true]);
    },
  );
});

describe('AnalysisController.readPgnFile', () => {
  it.each([
    ['a file that cannot be read', { text: () => Promise.reject(new Error('EIO')) }, READ_FAILED],
    ['an image', fileOf('\x89PNG\r\n\x1a\n\0\0\0\rIHDR'), NOT_TEXT],
  ])('gives the reason for %s and stores nothing', async (_name, file, error) => {
    const { ctl, deps } = setup();
    expect(await ctl.readPgnFile(file)).toEqual({ error });
    expect(deps.saveGames).not.toHaveBeenCalled();
  });

  it('stores a new readable file as an imported game with its header names', async () => {
    const { ctl, deps } = setup();
    const read = await ctl.readPgnFile(fileOf(GAME));
    const record = 'record' in read ? read.record : null;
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
    expect(await ctl.readPgnFile(fileOf(GAME))).toEqual({ pgn: GAME, record: known });
  });

  it('stores nothing for a file without moves', async () => {
    const { ctl, deps } = setup();
    await ctl.readPgnFile(fileOf('[White "A"]\n\n*'));
    expect(deps.saveGames).not.toHaveBeenCalled();
  });
});

describe('the text sent for review', () => {
  it('is the text received, or its tags and main line when it is too long for the server', () => {
    const { ctl, deps } = setup();
    ctl.load(GAME);
    expect(vi.mocked(deps.requestReview).mock.calls[0][1]).toBe(GAME);
    // A long file: the first game with a long comment, then more games.
    const comment = `{${'Une longue note. '.repeat(4000)}}`;
    const long = `${GAME.replace('2. Nf3', `${comment} 2. Nf3`)}\n\n${'[White "X"]\n\n1. d4 *\n\n'.repeat(100)}`;
    expect(long.length).toBeGreaterThan(SERVER_PGN_LIMIT);
    ctl.load(long);
    const sent = vi.mocked(deps.requestReview).mock.calls[1][1];
    expect(sent).toBe('[White "Ana"]\n[Black "Bo"]\n\n1. e4 e5 2. Nf3 Nc6 *');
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

describe('games opened or pasted', () => {
  it.each<[string, string, Partial<SavedGame>]>([
    [
      'dated by its own date tag, with its players and event',
      '[Event "Opéra de Paris"]\n[Date "1858.11.02"]\n[White "Paul Morphy"]\n[Black "Duc"]\n[Result "1-0"]\n\n1. e4 e5 1-0',
      {
        mode: 'imported',
        whiteName: 'Paul Morphy',
        blackName: 'Duc',
        event: 'Opéra de Paris',
        resultLabel: '1-0',
        timestamp: new Date(1858, 10, 2).getTime(),
        playedAt: '02/11/1858',
      },
    ],
    [
      'dated by the import when its date is partly unknown',
      '[Date "2024.??.??"]\n[Event "?"]\n\n1. d4 *',
      { timestamp: 1_700_000_000_000, whiteName: 'Blancs', resultLabel: 'Importée' },
    ],
  ])('a pasted game is stored %s', (_, text, expected) => {
    const { ctl, deps } = setup();
    const read = ctl.readPastedGame(text);
    expect('record' in read && read.record).toMatchObject(expected);
    expect(deps.saveGames).toHaveBeenCalledWith([expect.objectContaining(expected)]);
    if (!('event' in expected)) expect('record' in read && read.record.event).toBeUndefined();
  });

  it('keeps the legal part of a bad paste, stores that part and says where it stopped', () => {
    const { ctl, deps } = setup();
    const text = '[White "Ana"]\n\n1. e4 { Bien. } e5 (1... c5) 2. Nf3 Nc6 3. Fxh7 Nf6';
    const read = ctl.readPastedGame(text);
    if (!('record' in read)) throw new Error('not read');
    expect(read.record.pgn).not.toContain('Fxh7');
    expect(read.record.pgn).toContain('1. e4 { Bien. } 1... e5 (1... c5) 2. Nf3 Nc6');
    expect(read.record.pgn).toContain('[White "Ana"]');
    ctl.load(read.pgn, read.record);
    expect(ctl.tree.value.getMainlineNodes().map((n) => n.san)).toEqual(['e4', 'e5', 'Nf3', 'Nc6']);
    expect(ctl.error.value).toBe("Coup 3 illisible (Fxh7) : la partie s'arrête là.");
    expect(vi.mocked(deps.requestReview).mock.calls[0][1]).not.toContain('Fxh7');
  });

  it('a paste without a legal move changes nothing and stores nothing', () => {
    const { ctl, deps } = setup();
    ctl.load(GAME);
    const tree = ctl.tree.value;
    vi.mocked(deps.saveGames).mockClear();
    expect(ctl.readPastedGame('1. Fxh7 Cf6')).toEqual({ error: UNREADABLE_PASTE });
    expect(ctl.tree.value).toBe(tree);
    expect(deps.saveGames).not.toHaveBeenCalled();
  });
});

describe('"Recommencer"', () => {
  const stored = { id: 'g', pgn: GAME } as SavedGame;
  it.each<[string, (ctl: AnalysisController) => void, boolean, boolean, boolean]>([
    ['explored moves, refused: kept', (c) => c.playUci('e2e4'), false, true, false],
    ['explored moves, accepted: cleared', (c) => c.playUci('e2e4'), true, true, true],
    [
      'a variation added to a stored game, refused: kept',
      (c) => {
        c.load(GAME, stored);
        c.goToPly(1);
        c.playUci('g8f6');
      },
      false,
      true,
      false,
    ],
    [
      'a stored game as it was: cleared without a question',
      (c) => c.load(GAME, stored),
      false,
      false,
      true,
    ],
  ])('%s', async (_, prepare, answer, asked, cleared) => {
    const { ctl, deps } = setup();
    deps.confirmRestart = vi.fn(() => answer);
    prepare(ctl);
    const before = ctl.tree.value;
    await ctl.restart();
    expect(vi.mocked(deps.confirmRestart).mock.calls.length).toBe(asked ? 1 : 0);
    expect(ctl.tree.value !== before).toBe(cleared);
  });
});

describe('annotated games on the analysis board', () => {
  const STUDY = '[White "Ana"]\n[Black "Bo"]\n\n1. e4 { Le centre. } e5 (1... c5 2. Nf3) 2. Nf3 *';
  const record: SavedGame = {
    id: 'import_1',
    timestamp: 1,
    playedAt: '',
    mode: 'imported',
    whiteName: 'Ana',
    blackName: 'Bo',
    resultLabel: 'Importée',
    pgn: STUDY,
  };

  it('saves each edit of a library game in place, with the whole annotated text', () => {
    const { ctl, deps } = setup([record]);
    ctl.load(STUDY, record);
    const tree = ctl.tree.value;
    const [e4] = tree.getMainlineNodes();
    const c5 = tree.getNode(e4.children[1])!;
    ctl.editMove(e4.id, { kind: 'mark', nag: 1 });
    ctl.editMove(c5.id, { kind: 'comment', text: 'La sicilienne.' });
    ctl.editMove(c5.id, { kind: 'promote' });
    const last = vi.mocked(deps.saveGames).mock.calls.at(-1)![0];
    expect(last).toEqual([
      {
        ...record,
        pgn: '[White "Ana"]\n[Black "Bo"]\n\n1. e4 $1 { Le centre. } 1... c5 { La sicilienne. } (1... e5 2. Nf3) 2. Nf3 *',
      },
    ]);
    expect(ctl.hasUnsavedMoves()).toBe(false);
    // The current move goes with the line it is on: the board steps back to where it began.
    ctl.selectNode(c5.children[0]);
    ctl.editMove(c5.id, { kind: 'delete' });
    expect(ctl.tree.value.toPgn()).toBe(
      '[White "Ana"]\n[Black "Bo"]\n\n1. e4 $1 { Le centre. } 1... e5 2. Nf3 *',
    );
    expect(ctl.current.value.id).toBe(e4.id);
  });

  it('says how many variation moves it left out, and refuses a text too large unread', async () => {
    const { ctl } = setup();
    ctl.load('1. e4 e5 (1... c5 2. Ke3 Nc6) 2. Nf3 *');
    expect(ctl.error.value).toBe('2 coup(s) illisible(s) ignoré(s) dans les variantes.');
    const huge = `1. e4 { ${'x'.repeat(3 * 1024 * 1024)} } *`;
    expect(ctl.readPastedGame(huge)).toEqual({
      error: 'Fichier trop volumineux : une partie de plus de 2 Mo ne peut pas être ouverte.',
    });
    expect(await ctl.readPgnFile(fileOf(huge))).toEqual({
      error: 'Fichier trop volumineux : une partie de plus de 2 Mo ne peut pas être ouverte.',
    });
  });
});
