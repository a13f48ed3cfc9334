// The library diagnosis over a scripted reviewer: which games are reviewed, what is kept, and
// how a stop, a failure and an unreadable game end.
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Classification } from '../chess/classify';
import type { GameReview, ReviewPly } from '../chess/review';
import { emptySummary } from '../chess/review';
import type { SavedGame } from '../savedGames/library';
import { resetStoreForTests } from '../platform/store';
import { loadLastLibraryScan } from './lastLibraryScan';
import { LibraryDiagnosisController } from './libraryDiagnosisController';
import { chooseGames } from './libraryGames';

const PGN = '1. e4 e5 2. Nf3 Nc6 *';

function record(k: number, over: Partial<SavedGame> = {}): SavedGame {
  return {
    id: `g${k}`,
    timestamp: 1000 + k,
    playedAt: `0${k}/03/2026 12:00:00`,
    mode: 'bot',
    whiteName: 'Moi',
    blackName: `Bot ${k}`,
    resultLabel: 'Victoire',
    playerResult: 'win',
    playerColor: 'white',
    pgn: PGN,
    ...over,
  };
}

/** A review of four plies: White's two moves get `accuracies`, the second classified `verdict`. */
function review(accuracies: [number, number], verdict: Classification = 'good'): GameReview {
  const ply = (i: number, mover: 'white' | 'black', accuracy: number, c: Classification) =>
    ({
      ply: i + 1,
      mover,
      san: ['e4', 'e5', 'Nf3', 'Nc6'][i],
      uci: '',
      fenBefore: `8/8/8/8/8/8/8/8 ${mover[0]} - - 0 ${1 + (i >> 1)}`,
      fenAfter: '',
      evalCpWhite: c === 'blunder' ? -900 : 20,
      mateWhite: null,
      winPercentWhite: c === 'blunder' ? 5 : 52,
      accuracy,
      classification: c,
      bestSan: '',
      bestUci: 'g1f3',
      playedText: '',
      bestText: '',
      commentFr: '',
    }) as ReviewPly;
  return {
    headers: {} as GameReview['headers'],
    opening: { eco: 'C40', name: 'Partie du Cavalier du Roi' },
    whiteSummary: { ...emptySummary(), accuracy: (accuracies[0] + accuracies[1]) / 2 },
    blackSummary: { ...emptySummary(), accuracy: 100 },
    plies: [
      ply(0, 'white', accuracies[0], 'best'),
      ply(1, 'black', 100, 'best'),
      ply(2, 'white', accuracies[1], verdict),
      ply(3, 'black', 100, 'best'),
    ],
  };
}

function setup(games: SavedGame[], reviewGame: (pgn: string) => Promise<GameReview | null>) {
  let list = games;
  const deps = {
    games: () => list,
    saveGames: vi.fn((records: SavedGame[]) => {
      const ids = new Set(records.map((r) => r.id));
      list = [...records, ...list.filter((r) => !ids.has(r.id))];
    }),
    reviewGame: vi.fn(reviewGame),
    failureText: (e: unknown) => `échec : ${(e as Error).message}`,
  };
  const ctl = new LibraryDiagnosisController(deps);
  return { ctl, deps, list: () => list };
}

beforeEach(() => {
  localStorage.clear();
  resetStoreForTests();
});

describe('choosing the games', () => {
  const library = [
    record(1),
    record(2, { mode: 'multiplayer' }),
    record(3, { inProgress: true }),
    record(4, { playerColor: undefined }),
    record(5, { mode: 'imported' }),
    record(6, { playerResult: undefined }),
    record(7),
  ];
  it.each([
    ['all', 10, ['g7', 'g5', 'g2', 'g1']],
    ['all', 2, ['g7', 'g5']],
    ['bot', 10, ['g7', 'g1']],
    ['multiplayer', 10, ['g2']],
    ['chesscom', 10, []],
  ] as const)('source %s, %i games: %j', (source, count, ids) => {
    expect(chooseGames(library, source, count).map((g) => g.id)).toEqual(ids);
  });
});

describe('library diagnosis', () => {
  it('reviews each game once, saves its accuracies, and a second run needs no review', async () => {
    const { ctl, deps, list } = setup([record(1), record(2)], async () => review([100, 60]));
    await ctl.run();
    expect(deps.reviewGame).toHaveBeenCalledTimes(2);
    expect(list().map((g) => g.accuracy)).toEqual([
      { white: 80, black: 100 },
      { white: 80, black: 100 },
    ]);
    expect(list()[0].openingName).toBe('Partie du Cavalier du Roi');
    const first = ctl.scan.value!;
    expect(first.gamesAnalyzed).toBe(2);
    expect(first.overallAccuracy).toBe(80);
    expect(first.gameIds).toEqual(['g2', 'g1']);
    expect(loadLastLibraryScan()).toEqual(first);

    await ctl.run();
    expect(deps.reviewGame).toHaveBeenCalledTimes(2);
    expect(ctl.scan.value).toEqual(first);

    // "Tout revoir" asks again.
    await ctl.run(true);
    expect(deps.reviewGame).toHaveBeenCalledTimes(4);
  });

  it('a game reviewed on the analysis board counts with its stored accuracy, unreviewed', async () => {
    const { ctl, deps } = setup(
      [record(1, { accuracy: { white: 50, black: 90 } }), record(2)],
      async () => review([100, 100], 'best'),
    );
    await ctl.run();
    expect(deps.reviewGame).toHaveBeenCalledTimes(1);
    expect(ctl.scan.value!.overallAccuracy).toBe(75);
    expect(ctl.scan.value!.phaseAccuracy.opening).toBe(100);
  });

  it('stops after the game under review and shows the games done', async () => {
    const pending: ((r: GameReview) => void)[] = [];
    const { ctl, deps } = setup(
      [record(1), record(2), record(3)],
      () => new Promise<GameReview>((resolve) => pending.push(resolve)),
    );
    const run = ctl.run();
    await vi.waitFor(() => expect(pending).toHaveLength(1));
    expect(ctl.progress.value).toEqual({ done: 0, total: 3 });
    ctl.stop();
    expect(ctl.running.value).toBe(true);
    pending[0](review([90, 30], 'blunder'));
    await run;
    expect(deps.reviewGame).toHaveBeenCalledTimes(1);
    expect(ctl.running.value).toBe(false);
    const scan = ctl.scan.value!;
    expect(scan.gamesAnalyzed).toBe(1);
    expect(scan.gameIds).toEqual(['g3']);
    expect(scan.criticalBlunders.map((b) => [b.moveNumber, b.playedSan, b.bestUci])).toEqual([
      [2, 'Nf3', 'g1f3'],
    ]);
    // 52 then 5 from White's side: 47 points, 0.2 to -9 pawns.
    expect(scan.criticalBlunders[0].evalDropPawns).toBe(9.2);
  });

  it('skips and counts a game that cannot be replayed', async () => {
    const { ctl, list } = setup([record(1), record(2, { pgn: 'rien' }), record(3)], async (pgn) =>
      pgn === 'rien' ? null : review([100, 80]),
    );
    await ctl.run();
    const scan = ctl.scan.value!;
    expect(scan.unreadable).toBe(1);
    expect(scan.gamesAnalyzed).toBe(2);
    expect(scan.gameIds).toEqual(['g3', 'g1']);
    expect(list().find((g) => g.id === 'g2')!.accuracy).toBeUndefined();
  });

  it('a failure keeps the reviews done; the next run starts where it stopped', async () => {
    let calls = 0;
    const { ctl, deps, list } = setup([record(1), record(2), record(3)], async () => {
      calls += 1;
      if (calls === 2) throw new Error('moteur arrêté');
      return review([100, 70]);
    });
    await ctl.run();
    expect(ctl.error.value).toBe('échec : moteur arrêté');
    expect(ctl.scan.value).toBeNull();
    expect(
      list()
        .filter((g) => g.accuracy)
        .map((g) => g.id),
    ).toEqual(['g3']);
    await ctl.run();
    expect(ctl.error.value).toBeNull();
    // g3 was kept: only g2 and g1 are reviewed again.
    expect(deps.reviewGame).toHaveBeenCalledTimes(4);
    expect(ctl.scan.value!.gamesAnalyzed).toBe(3);
  });

  it('says so when no game of the source can be diagnosed', async () => {
    const { ctl, deps } = setup([record(1)], async () => review([100, 100]));
    ctl.source.value = 'chesscom';
    await ctl.run();
    expect(ctl.error.value).toMatch(/^Aucune partie terminée/);
    expect(deps.reviewGame).not.toHaveBeenCalled();
  });
});
