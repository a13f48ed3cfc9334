// The review vectors shared with the companion server's tests: recorded Stockfish replies for
// famous games, replayed through the interface's review, must give the recorded reviews, and
// the reviews must say what every player knows about these games.
import replies from '@data/vectors/review-replies.json';
import expected from '@data/vectors/review-expected.json';
import { describe, expect, it } from 'vitest';
import { describeEval } from './notation';
import { parseEngineOutput, type Analyzer } from './engine';
import {
  localReview,
  REVIEW_HASH_MB,
  REVIEW_NODES,
  type GameReview,
  type ReviewBudget,
} from './review';
import { CLASSIFICATIONS } from './classify';
import { summaryKey } from './reviewCompose';

interface Search {
  fen: string;
  multipv: number;
  nodes: number;
  lines: string[];
}
interface Run {
  name: string;
  budget: ReviewBudget;
  pgn: string;
  searches: Search[];
}

const runs = replies.runs as Run[];
const reviews = expected as { name: string; budget: ReviewBudget; review: GameReview }[];

/** Answers each search from the recording; an unrecorded search fails the test. */
function replay(run: Run): Analyzer {
  return async (fen, _depth, multipv, nodes) => {
    const found = run.searches.find(
      (s) => s.fen === fen && s.multipv === multipv && s.nodes === nodes,
    );
    if (!found) throw new Error(`search not recorded: ${fen} multipv ${multipv} nodes ${nodes}`);
    return parseEngineOutput(fen, found.lines);
  };
}

async function reviewOf(name: string, budget: ReviewBudget = 'deep'): Promise<GameReview> {
  const run = runs.find((r) => r.name === name && r.budget === budget)!;
  return localReview(replay(run), run.pgn, { budget });
}

const verdict = (review: GameReview, moveText: string) => {
  const [number, san] = moveText.split(/\.+/);
  const black = moveText.includes('...');
  const ply = review.plies.find(
    (p) =>
      p.san === san && Math.ceil(p.ply / 2) === Number(number) && (p.mover === 'black') === black,
  );
  if (!ply) throw new Error(`no move ${moveText}`);
  return ply.classification;
};

describe('review vectors', () => {
  it('were recorded with the budgets the review uses', () => {
    expect(replies.nodes).toEqual(REVIEW_NODES);
    expect(replies.hashMb).toBe(REVIEW_HASH_MB);
    expect(replies.threads).toBe(1);
  });

  it.each(reviews.map((r) => [r.name, r.budget, r.review] as const))(
    '%s (%s) gives the recorded review',
    async (name, budget, review) => {
      expect(await reviewOf(name, budget)).toEqual(review);
    },
  );
});

describe('famous games', () => {
  it('the Opera game: the sacrifices are no errors, the queen sacrifice is brilliant', async () => {
    const review = await reviewOf('opera');
    for (const move of ['10.Nxb5', '13.Rxd7', '15.Bxd7+', '16.Qb8+', '17.Rd8#'])
      expect(['brilliant', 'great', 'best', 'excellent', 'good'], move).toContain(
        verdict(review, move),
      );
    expect(verdict(review, '16.Qb8+')).toBe('brilliant');
    expect(review.whiteSummary.mistake + review.whiteSummary.blunder).toBe(0);
  });

  it.each([
    ['legal', '5...Bxd1'],
    ['scholar', '3...Nf6'],
  ])('%s: %s is a blunder', async (name, move) => {
    expect(verdict(await reviewOf(name), move)).toBe('blunder');
  });

  it('Carlsen–Anand, 2014 world championship, game 6: the double blunder of move 26', async () => {
    const review = await reviewOf('carlsen-anand-2014');
    expect(verdict(review, '26.Kd2')).toBe('blunder');
    expect(verdict(review, '26...a4')).toBe('blunder');
    const missed = review.plies.find((p) => p.san === 'a4' && p.ply === 52)!;
    expect(missed.bestSan).toBe('Nxe5');
    expect(missed.commentFr).toMatch(/Il fallait jouer : le cavalier g6 prend le pion en e5\.$/);
  });

  it('the Immortal game: the final queen sacrifice is brilliant, the mate keeps every verdict sound', async () => {
    const review = await reviewOf('immortal');
    expect(verdict(review, '22.Qf6+')).toBe('brilliant');
    expect(verdict(review, '20...Na6')).toBe('blunder');
    for (const move of ['21.Nxg7+', '22.Qf6+', '23.Be7#'])
      expect(['brilliant', 'great', 'best', 'excellent']).toContain(verdict(review, move));
  });
});

describe('a review never contradicts itself', () => {
  const all = reviews.map((r) => [r.name, r.budget, r.review] as const);
  const sign = (m: 'white' | 'black') => (m === 'white' ? 1 : -1);

  it.each(all)('%s (%s): each move counted once, in its own row', (_n, _b, review) => {
    for (const side of ['white', 'black'] as const) {
      const summary = side === 'white' ? review.whiteSummary : review.blackSummary;
      const moves = review.plies.filter((p) => p.mover === side);
      const rows = CLASSIFICATIONS.reduce((sum, c) => sum + summary[summaryKey(c)], 0);
      expect(rows).toBe(moves.length);
    }
  });

  it.each(all)('%s (%s): mates kept are never errors, mates allowed are', (_n, _b, review) => {
    review.plies.forEach((p, i) => {
      const before = i === 0 ? null : review.plies[i - 1].mateWhite;
      const keeps = p.mateWhite !== null && p.mateWhite * sign(p.mover) >= 0;
      if (keeps) expect(['inaccuracy', 'mistake', 'blunder']).not.toContain(p.classification);
      const allows = p.mateWhite !== null && p.mateWhite * sign(p.mover) < 0;
      const wasMated = before !== null && before * sign(p.mover) < 0;
      if (allows && !wasMated && p.uci !== p.bestUci)
        expect(['mistake', 'blunder', 'missed_win']).toContain(p.classification);
    });
  });

  it.each(all)('%s (%s): a comment agrees with the next evaluation', (_n, _b, review) => {
    review.plies.forEach((p, i) => {
      const words = describeEval(p.evalCpWhite, p.mateWhite);
      expect(p.commentFr.toLowerCase()).toContain(words.toLowerCase());
      const next = review.plies[i + 1];
      // The next verdict starts from this evaluation when it says where it came from.
      const from = /On passe de « (.*?) »/.exec(next?.commentFr ?? '')?.[1];
      if (from !== undefined) expect(from).toBe(words);
    });
  });
});
