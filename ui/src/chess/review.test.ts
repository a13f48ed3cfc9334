import { describe, expect, it } from 'vitest';
import { moveAccuracy } from './classify';
import { parseEngineOutput, winPercent, type Analyzer } from './engine';
import { START_FEN } from './position';
import { emptySummary, localReview, REVIEW_NODES } from './review';
import { MoveTree } from './tree';

/** FENs of a game's positions: the start, then after each move. */
function positions(pgn: string): string[] {
  const tree = new MoveTree();
  tree.loadPgnMoves(pgn);
  return [START_FEN, ...tree.getMainlineNodes().map((n) => n.fen)];
}

/**
 * An analyser answering from a table "ply → engine output" (a score and pv, or nothing: the
 * engine's no-move answer). It checks the review's search settings and that searches never overlap.
 */
function scripted(pgn: string, script: Record<number, string>) {
  const fens = positions(pgn);
  const asked: string[] = [];
  let busy = false;
  const analyzer: Analyzer = async (fen, _depth, multipv, nodes) => {
    expect(busy, 'searches overlap').toBe(false);
    expect(nodes).toBe(REVIEW_NODES.deep);
    // The two-line searches of "great" candidates are not part of these scripts.
    if (multipv === 2) return { turn: 'white', lines: [] };
    busy = true;
    asked.push(fen);
    await new Promise((resolve) => setTimeout(resolve, 1));
    busy = false;
    const entry = script[fens.indexOf(fen)];
    const output = entry
      ? [`info depth 8 seldepth 10 multipv 1 score ${entry} nodes 900`, 'bestmove x']
      : ['info depth 0 score mate 0', 'bestmove (none)'];
    return parseEngineOutput(fen, output);
  };
  return { analyzer, asked, fens, serial: { parallel: 1 } as const };
}

describe('localReview', () => {
  const GAME =
    '[White "Alice"]\n[Black "Bob"]\n[Result "1-0"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. O-O Qh4 5. Nxh4 1-0';
  // Scores per ply as the engine reports them, for the side to move.
  const SCRIPT = {
    0: 'cp 30 pv e2e4 e7e5',
    1: 'cp -35 pv e7e5',
    2: 'cp 40 pv g1f3',
    3: 'cp -40 pv b8c6',
    4: 'cp 45 pv f1b5 a7a6',
    5: 'cp -40 pv g8f6',
    6: 'cp 300 pv e1g1 d7d6', // engine castles with the two-square king move
    7: 'cp -100 pv d7d6',
    // 8: no line — the engine found nothing to say
    9: 'cp -900 pv a7a6',
  };

  it('reviews every move in order with the engine’s verdicts', async () => {
    const { analyzer, asked, fens } = scripted(GAME, SCRIPT);
    const progress: string[] = [];
    const review = await localReview(analyzer, GAME, {
      parallel: 1,
      onProgress: (done, total) => {
        // Reported after the search, never ahead of it.
        expect(asked).toHaveLength(done);
        progress.push(`${done}/${total}`);
      },
    });
    expect(asked).toEqual(fens);
    expect(progress).toEqual(Array.from({ length: 11 }, (_, i) => `${i}/10`));
    expect(review.headers).toMatchObject({ white: 'Alice', black: 'Bob', result: '1-0' });
    expect(review.opening).toEqual({ eco: 'C50', name: 'Partie Italienne (Giuoco Piano)' });
    expect(review.plies.map((p) => [p.ply, p.mover, p.san, p.classification])).toEqual([
      [1, 'white', 'e4', 'theory'],
      [2, 'black', 'e5', 'theory'],
      [3, 'white', 'Nf3', 'theory'],
      [4, 'black', 'Nc6', 'theory'],
      [5, 'white', 'Bc4', 'theory'],
      [6, 'black', 'Bc5', 'blunder'],
      [7, 'white', 'O-O', 'best'],
      [8, 'black', 'Qh4', 'excellent'],
      [9, 'white', 'Nxh4', 'excellent'],
    ]);
    const [e4, , , , bc4, bc5, castle, qh4, nxh4] = review.plies;

    expect(e4).toMatchObject({
      uci: 'e2e4',
      fenBefore: fens[0],
      fenAfter: fens[1],
      evalCpWhite: 35,
      mateWhite: null,
      accuracy: 100,
      bestSan: 'e4',
      bestUci: 'e2e4',
      playedText: 'Le pion e2 avance en e4',
      bestText: 'Le pion e2 avance en e4',
      commentFr: 'Coup de la théorie. Position équilibrée.',
    });
    expect(e4.winPercentWhite).toBe(winPercent(35));

    // Not the engine's move but no real loss: judged on the scores.
    const bc4Accuracy = moveAccuracy(winPercent(45), winPercent(40));
    expect(bc4).toMatchObject({ bestSan: 'Bb5', accuracy: bc4Accuracy });
    expect(bc4.accuracy).toBeLessThan(100);
    expect(bc4.commentFr).toBe('Coup de la théorie. Position équilibrée.');

    const bc5Accuracy = moveAccuracy(100 - winPercent(40), 100 - winPercent(300));
    expect(bc5).toMatchObject({ accuracy: bc5Accuracy, bestSan: 'Nf6', bestUci: 'g8f6' });
    expect(bc5.commentFr).toBe(
      'On passe de « position équilibrée » à « net avantage aux Blancs ». Il fallait jouer : le cavalier g8 va en f6.',
    );

    // Castling from the PGN is stored e1h1 while the engine wrote e1g1: still its best move,
    // even though the score drops afterwards.
    expect(castle).toMatchObject({ uci: 'e1h1', bestUci: 'e1g1', bestSan: 'O-O', accuracy: 100 });
    expect(castle.commentFr).toBe('Le meilleur coup de la position. Léger avantage aux Blancs.');
    expect(castle.bestText).toBe('Petit roque');

    // The position after Qh4 gave no line: 0 cp, and Nxh4's better move is itself.
    expect(qh4).toMatchObject({ evalCpWhite: 0, mateWhite: null, accuracy: 100 });
    expect(nxh4).toMatchObject({
      bestSan: 'Nxh4',
      bestUci: 'f3h4',
      bestText: 'Le cavalier f3 prend la dame en h4',
      evalCpWhite: 900,
      commentFr: 'Excellent coup. Avantage décisif aux Blancs.',
      classification: 'excellent',
    });

    expect(review.whiteSummary).toEqual({
      ...emptySummary(),
      accuracy: Math.round(((400 + bc4Accuracy) / 5) * 10) / 10,
      theory: 3,
      best: 1,
      excellent: 1,
    });
    expect(review.blackSummary).toEqual({
      ...emptySummary(),
      accuracy: Math.round(((300 + bc5Accuracy) / 4) * 10) / 10,
      theory: 2,
      excellent: 1,
      blunder: 1,
    });
  });

  it.each([
    [
      'Black',
      '1. f3 e5 2. g4 Qh4#',
      { 3: 'cp 500 pv d8h4' },
      { evalCpWhite: -10000, commentFr: 'Le meilleur coup de la position. Échec et mat.' },
    ],
    [
      'White',
      '1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7#',
      { 6: 'mate 3 pv c4f7 e8e7' },
      { evalCpWhite: 10000, commentFr: 'Excellent coup. Échec et mat.', accuracy: 100 },
    ],
  ])('scores a mate by %s as ±10000 with mate 0', async (_side, pgn, script, expected) => {
    const { analyzer, asked } = scripted(pgn, script);
    const review = await localReview(analyzer, pgn, { parallel: 1 });
    expect(review.plies.at(-1)).toMatchObject({
      ...expected,
      mateWhite: 0,
    });
    expect(['best', 'excellent']).toContain(review.plies.at(-1)!.classification);
    expect(asked).toHaveLength(review.plies.length + 1);
  });

  it('counts each class in the mover’s summary', async () => {
    const pgn = '1. a3 a6 2. b3 b6 3. c3 c6 4. d3 d6';
    // White drifts from 0 to -40, -80, -200 and -400 cp; Black plays the engine's move each time.
    const { analyzer } = scripted(pgn, {
      0: 'cp 0 pv h2h3',
      1: 'cp 40 pv a7a6',
      2: 'cp 0 pv h2h3',
      3: 'cp 80 pv b7b6',
      4: 'cp 0 pv h2h3',
      5: 'cp 200 pv c7c6',
      6: 'cp 0 pv h2h3',
      7: 'cp 400 pv d7d6',
      8: 'cp 0 pv h2h3',
    });
    const review = await localReview(analyzer, pgn, { parallel: 1 });
    const white = review.plies.filter((p) => p.mover === 'white');
    expect(white.map((p) => p.classification)).toEqual([
      'good',
      'inaccuracy',
      'mistake',
      'blunder',
    ]);
    const accuracies = [-40, -80, -200, -400].map((cp) => moveAccuracy(50, winPercent(cp)));
    expect(white.map((p) => p.accuracy)).toEqual(accuracies);
    expect(review.whiteSummary).toEqual({
      ...emptySummary(),
      accuracy: Math.round((accuracies.reduce((a, b) => a + b) / 4) * 10) / 10,
      good: 1,
      inaccuracy: 1,
      mistake: 1,
      blunder: 1,
    });
    expect(review.blackSummary.best + review.blackSummary.theory).toBe(4);
    expect(white[0].commentFr).toBe('Rien de grave. Position équilibrée.');
    expect(white[1].commentFr).toBe(
      'On passe de « position équilibrée » à « léger avantage aux Noirs ». Un peu mieux : le pion h2 avance en h3.',
    );
    expect(white[3].commentFr).toMatch(
      /à « avantage décisif aux Noirs »\. Il fallait jouer : le pion h2/,
    );
  });

  it('gives Black an empty summary after a one-move game', async () => {
    const pgn = '1. e4';
    const { analyzer } = scripted(pgn, { 0: 'cp 20 pv d2d4', 1: 'cp -60 pv e7e5' });
    const review = await localReview(analyzer, pgn, { parallel: 1 });
    expect(review.plies).toHaveLength(1);
    expect(review.blackSummary).toEqual(emptySummary());
    expect(review.whiteSummary.theory).toBe(1);
  });

  it('reviews at most 140 plies, naming the opening from them', async () => {
    const shuffle = ['Nf3 Nf6', 'Ng1 Ng8'];
    const pgn = Array.from({ length: 75 }, (_, i) => `${i + 1}. ${shuffle[i % 2]}`).join(' ');
    const { analyzer, asked } = scripted(pgn, {});
    const review = await localReview(analyzer, pgn, { parallel: 1 });
    expect(positions(pgn)).toHaveLength(151);
    expect(review.plies).toHaveLength(140);
    expect(asked).toHaveLength(141);
    expect(review.plies[139].ply).toBe(140);
    expect(review.opening).toEqual({ eco: 'A04', name: 'Ouverture Réti' });
  });

  it.each(['', '[White "Alice"]', 'not a game', '1. e5'])(
    'returns the empty review for %j without searching',
    async (pgn) => {
      const { analyzer, asked } = scripted(pgn, {});
      const review = await localReview(analyzer, pgn, { parallel: 1 });
      expect(review).toEqual({
        headers: { white: pgn.includes('Alice') ? 'Alice' : 'Blancs', black: 'Noirs' },
        opening: null,
        whiteSummary: emptySummary(),
        blackSummary: emptySummary(),
        plies: [],
      });
      expect(asked).toEqual([]);
    },
  );

  it('fails when a search fails', async () => {
    let calls = 0;
    const failing: Analyzer = async () => {
      if (++calls === 3) throw new Error('Stockfish s’est arrêté');
      return { turn: 'white', lines: [] };
    };
    await expect(localReview(failing, '1. e4 e5 2. Nf3', { parallel: 1 })).rejects.toThrow(
      'Stockfish s’est arrêté',
    );
    expect(calls).toBe(3);
  });
});
