import { winPercent, type Analyzer, type EngineLineSet } from './engine';
import { parsePgnHeaders } from './pgn';
import {
  composeReview,
  NO_EVAL,
  pliesNeedingTopTwo,
  type GameReview,
  type PositionEval,
  type ReviewedLine,
} from './reviewCompose';
import type { TopTwo } from './specialMoves';
import { MoveTree } from './tree';

export { emptySummary, type GameReview, type ReviewPly, type ReviewSummary } from './reviewCompose';

export const MAX_REVIEW_PLIES = 140;

/**
 * Review searches use a fixed node budget on one thread with a cleared hash, so a position's
 * evaluation never depends on timing or on what was searched before. The companion server uses
 * the same figures (server/review/game_review.h); data/vectors/review-replies.json records them.
 */
export type ReviewBudget = 'quick' | 'deep';
export const REVIEW_NODES: Readonly<Record<ReviewBudget, number>> = { quick: 6000, deep: 150000 };
/** The review engines' hash size: part of what makes a search repeatable. */
export const REVIEW_HASH_MB = 16;
/**
 * Searches in flight at once. The desktop runs two review engines, one per core; two searches
 * waiting for each keep it busy while an answer crosses the bridge, so the engines never idle
 * on the round trip.
 */
export const REVIEW_PARALLEL = 4;

/** Searches done so far out of those the review needs. */
export type ReviewProgress = (done: number, total: number) => void;

export interface ReviewOptions {
  budget?: ReviewBudget;
  onProgress?: ReviewProgress;
  parallel?: number;
}

export function positionEval(set: EngineLineSet): PositionEval {
  const first = set.lines[0];
  return first
    ? {
        cp: first.evalCpWhite,
        mate: first.mateWhite,
        bestSan: first.bestSan,
        bestUci: first.bestUci,
        pvUci: first.pvUci,
      }
    : NO_EVAL;
}

export function topTwoOf(set: EngineLineSet): TopTwo | null {
  const [first, second] = set.lines;
  if (!first) return null;
  return {
    firstUci: first.bestUci,
    firstSan: first.bestSan,
    firstCp: first.evalCpWhite,
    secondCp: second ? second.evalCpWhite : null,
  };
}

/** The main line as reviewed: the first 140 moves. */
export function reviewedLine(pgn: string): ReviewedLine {
  const tree = new MoveTree();
  tree.loadPgnMoves(pgn);
  const nodes = tree.getMainlineNodes().slice(0, MAX_REVIEW_PLIES);
  return {
    rootFen: tree.root.fen,
    moves: nodes.map((n) => ({ san: n.san!, uci: n.uci!, fen: n.fen })),
  };
}

/** Runs `work` over the items with at most `parallel` at once; results in item order. */
async function mapParallel<T, R>(
  items: readonly T[],
  parallel: number,
  work: (item: T) => Promise<R>,
): Promise<R[]> {
  const results: R[] = new Array(items.length);
  let next = 0;
  const worker = async () => {
    while (next < items.length) {
      const k = next++;
      results[k] = await work(items[k]);
    }
  };
  await Promise.all(Array.from({ length: Math.max(1, Math.min(parallel, items.length)) }, worker));
  return results;
}

/**
 * Reviews the main line (at most 140 moves): every position with one line, then the positions
 * of the "great" candidates with two lines, all at the budget's node count. Progress counts the
 * first searches only: the second ones are few.
 */
export async function localReview(
  analyzer: Analyzer,
  pgn: string,
  options: ReviewOptions = {},
): Promise<GameReview> {
  const { budget = 'deep', onProgress, parallel = REVIEW_PARALLEL } = options;
  const nodes = REVIEW_NODES[budget];
  const headers = parsePgnHeaders(pgn);
  const line = reviewedLine(pgn);
  if (line.moves.length === 0) return composeReview(headers, line, [], []);
  const fens = [line.rootFen, ...line.moves.map((m) => m.fen)];
  let done = 0;
  onProgress?.(0, fens.length);
  const evals = await mapParallel(fens, parallel, async (fen) => {
    const result = positionEval(await analyzer(fen, 0, 1, nodes));
    onProgress?.(++done, fens.length);
    return result;
  });
  const extra = pliesNeedingTopTwo(line, evals);
  const tops = await mapParallel(extra, parallel, async (i) =>
    topTwoOf(await analyzer(fens[i], 0, 2, nodes)),
  );
  const topTwo: (TopTwo | null)[] = line.moves.map(() => null);
  extra.forEach((i, k) => (topTwo[i] = tops[k]));
  return composeReview(headers, line, evals, topTwo);
}

export { winPercent };
