// The review against the real Stockfish, run as the desktop runs it (two single-thread engines
// sharing the searches): the Opera game reviewed three times gives one and the same record,
// and it is the recorded one that both test suites replay.
import expected from '@data/vectors/review-expected.json';
import { afterAll, describe, expect, it } from 'vitest';
import { parseEngineOutput, type Analyzer } from './engine';
import { localReview } from './review';
import { REVIEW_ENGINE, UciEngine } from './testing/uciEngine';

const engines = [new UciEngine(undefined, REVIEW_ENGINE), new UciEngine(undefined, REVIEW_ENGINE)];
afterAll(() => Promise.all(engines.map((e) => e.stop())));

/** Each search on whichever engine has the fewest waiting, like the host's review engines. */
function twoEngines(): Analyzer {
  const waiting = [0, 0];
  return async (fen, depth, multipv, nodes) => {
    const k = waiting[0] <= waiting[1] ? 0 : 1;
    waiting[k]++;
    try {
      return parseEngineOutput(fen, await engines[k].analyze(fen, depth, multipv, nodes));
    } finally {
      waiting[k]--;
    }
  };
}

describe('the review with the real Stockfish', () => {
  it('gives the same Opera game review three times, and the recorded one', async () => {
    const recorded = expected.find((r) => r.name === 'opera' && r.budget === 'quick')!;
    const pgn = (await import('@data/vectors/famous-games.json')).default.find(
      (g) => g.name === 'opera',
    )!.pgn;
    const runs: string[] = [];
    for (let i = 0; i < 3; i++) {
      const review = await localReview(twoEngines(), pgn, { budget: 'quick' });
      runs.push(JSON.stringify(review));
    }
    expect(runs[1]).toBe(runs[0]);
    expect(runs[2]).toBe(runs[0]);
    expect(JSON.parse(runs[0])).toEqual(recorded.review);
  }, 120_000);
});
