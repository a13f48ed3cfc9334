// The review record built from the engine's evaluations of every position, the same on the
// desktop and on the companion server (server/review/review_compose.cpp), so one game gives one
// review whichever side computed it.
import { classifyLoss, moveAccuracy, round1, verdictText, type Classification } from './classify';
import { winPercent } from './engine';
import { describeMove } from './notation';
import { lookupOpening, OPENINGS, type Opening } from './openings';
import type { PgnHeaders } from './pgn';
import { fenTurn } from './position';
import {
  greatCandidate,
  isGreat,
  isMissedWin,
  isSacrifice,
  isTheory,
  LOSING_CHANCE,
  moverChance,
  type TopTwo,
} from './specialMoves';

export interface ReviewSummary {
  accuracy: number;
  brilliant: number;
  great: number;
  best: number;
  excellent: number;
  good: number;
  theory: number;
  inaccuracy: number;
  mistake: number;
  blunder: number;
  missedWin: number;
}

export interface ReviewPly {
  ply: number;
  mover: 'white' | 'black';
  san: string;
  uci: string;
  fenBefore: string;
  fenAfter: string;
  evalCpWhite: number;
  mateWhite: number | null;
  winPercentWhite: number;
  accuracy: number;
  classification: Classification;
  bestSan: string;
  bestUci: string;
  playedText: string;
  bestText: string;
  commentFr: string;
}

export interface GameReview {
  headers: PgnHeaders;
  opening: Opening | null;
  whiteSummary: ReviewSummary;
  blackSummary: ReviewSummary;
  plies: ReviewPly[];
}

export function emptySummary(): ReviewSummary {
  return {
    accuracy: 100,
    brilliant: 0,
    great: 0,
    best: 0,
    excellent: 0,
    good: 0,
    theory: 0,
    inaccuracy: 0,
    mistake: 0,
    blunder: 0,
    missedWin: 0,
  };
}

/** The summary field counting a class. */
export const summaryKey = (c: Classification): Exclude<keyof ReviewSummary, 'accuracy'> =>
  c === 'missed_win' ? 'missedWin' : c;

/** What the review keeps of one position's search (its first line). */
export interface PositionEval {
  cp: number;
  mate: number | null;
  bestSan: string;
  bestUci: string;
  pvUci: string[];
}

export const NO_EVAL: PositionEval = { cp: 0, mate: null, bestSan: '', bestUci: '', pvUci: [] };

/** The reviewed game: the start position and its main line's moves. */
export interface ReviewedLine {
  rootFen: string;
  moves: { san: string; uci: string; fen: string }[];
}

interface Judgement {
  mover: 'white' | 'black';
  fenBefore: string;
  cpAfter: number;
  mateAfter: number | null;
  before: number;
  after: number;
  isEngineBest: boolean;
  base: Classification;
}

const ERRORS: ReadonlySet<Classification> = new Set(['inaccuracy', 'mistake', 'blunder']);
const sideSign = (mover: 'white' | 'black') => (mover === 'white' ? 1 : -1);

/**
 * The loss verdict with the two mate rules, so that the review never contradicts itself: a move
 * after which the mover still mates is never an error, and a move that lets the opponent mate
 * when the position held no mate against the mover is at least a mistake (unless it was the
 * engine's own choice: then the mate was there already and the search before it fell short).
 */
export function mateRules(
  base: Classification,
  mover: 'white' | 'black',
  mateBefore: number | null,
  mateAfter: number | null,
  isEngineBest: boolean,
): Classification {
  const s = sideSign(mover);
  const mates = (m: number | null) => m !== null && m * s >= 0;
  const mated = (m: number | null) => m !== null && m * s < 0;
  if (mates(mateAfter) && ERRORS.has(base)) return 'excellent';
  if (!isEngineBest && mated(mateAfter) && !mated(mateBefore) && base !== 'blunder')
    return 'mistake';
  return base;
}

function judge(line: ReviewedLine, evals: readonly PositionEval[], i: number): Judgement {
  const node = line.moves[i];
  const fenBefore = i === 0 ? line.rootFen : line.moves[i - 1].fen;
  const mover = fenTurn(fenBefore);
  const s = evals[i];
  const checkmate = node.san.includes('#');
  const cpAfter = checkmate ? sideSign(mover) * 10000 : evals[i + 1].cp;
  const mateAfter = checkmate ? 0 : evals[i + 1].mate;
  const before = moverChance(mover, winPercent(s.cp));
  const after = moverChance(mover, winPercent(cpAfter));
  const isEngineBest = node.uci === s.bestUci || node.san === s.bestSan;
  const lossVerdict = isEngineBest ? 'best' : classifyLoss(before, after);
  const base = mateRules(lossVerdict, mover, s.mate, mateAfter, isEngineBest);
  return { mover, fenBefore, cpAfter, mateAfter, before, after, isEngineBest, base };
}

const captureSquare = (move: { san: string; uci: string }): string | null =>
  move.san.includes('x') ? move.uci.slice(2, 4) : null;

/** Moves whose position gets a second search with two lines (candidates for "great"). */
export function pliesNeedingTopTwo(line: ReviewedLine, evals: readonly PositionEval[]): number[] {
  const plies: number[] = [];
  line.moves.forEach((move, i) => {
    const j = judge(line, evals, i);
    const previous = i === 0 ? null : captureSquare(line.moves[i - 1]);
    if (greatCandidate(j.fenBefore, move.uci, j.isEngineBest, previous)) plies.push(i);
  });
  return plies;
}

const mean = (values: number[]): number =>
  values.length ? round1(values.reduce((a, b) => a + b, 0) / values.length) : 100;

/**
 * `evals` has one entry per position (the root, then after each move); `topTwo` one per move,
 * set for the moves of pliesNeedingTopTwo.
 */
export function composeReview(
  headers: PgnHeaders,
  line: ReviewedLine,
  evals: readonly PositionEval[],
  topTwo: readonly (TopTwo | null)[],
): GameReview {
  const whiteSummary = emptySummary();
  const blackSummary = emptySummary();
  if (line.moves.length === 0)
    return { headers, opening: null, whiteSummary, blackSummary, plies: [] };
  const sans = line.moves.map((m) => m.san);
  const opening = lookupOpening(sans);
  const accuracies: Record<'white' | 'black', number[]> = { white: [], black: [] };
  let previousBase: Classification | null = null;
  const plies = line.moves.map((node, i): ReviewPly => {
    const s = evals[i];
    const j = judge(line, evals, i);
    let c = j.base;
    const sound = c === 'best' || c === 'excellent' || c === 'good';
    if (sound && isTheory(line.rootFen, sans, i + 1, OPENINGS)) {
      c = 'theory';
    } else if (c === 'best' || c === 'excellent') {
      const continuation = [node.uci, ...evals[i + 1].pvUci];
      const top = topTwo[i];
      if (j.after > LOSING_CHANCE && isSacrifice(j.fenBefore, continuation)) c = 'brilliant';
      else if (top && isGreat(j.mover, node.uci, node.san, top, winPercent)) c = 'great';
    } else if (isMissedWin(c, previousBase, j.before, j.after)) {
      c = 'missed_win';
    }
    previousBase = j.base;
    const accuracy = j.isEngineBest ? 100 : moveAccuracy(j.before, j.after);
    accuracies[j.mover].push(accuracy);
    (j.mover === 'white' ? whiteSummary : blackSummary)[summaryKey(c)]++;
    const bestUci = s.bestUci || node.uci;
    const bestText = describeMove(j.fenBefore, bestUci);
    return {
      ply: i + 1,
      mover: j.mover,
      san: node.san,
      uci: node.uci,
      fenBefore: j.fenBefore,
      fenAfter: node.fen,
      evalCpWhite: j.cpAfter,
      mateWhite: j.mateAfter,
      winPercentWhite: winPercent(j.cpAfter),
      accuracy,
      classification: c,
      bestSan: s.bestSan || node.san,
      bestUci,
      playedText: describeMove(j.fenBefore, node.uci),
      bestText,
      commentFr: verdictText(c, j.isEngineBest, bestText, s.cp, s.mate, j.cpAfter, j.mateAfter),
    };
  });
  whiteSummary.accuracy = mean(accuracies.white);
  blackSummary.accuracy = mean(accuracies.black);
  return { headers, opening, whiteSummary, blackSummary, plies };
}
