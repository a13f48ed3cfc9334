import { serverFetch, trimBase } from '../server/client';
import { classifyLoss, moveAccuracy, round1, verdictText, type Classification } from './classify';
import { localAnalyzer, winPercent, type Analyzer } from './engine';
import { localOrServer } from './localFirst';
import { describeMove } from './notation';
import { lookupOpening, type Opening } from './openings';
import { parsePgnHeaders, type PgnHeaders } from './pgn';
import { fenTurn } from './position';
import { MoveTree } from './tree';

export interface ReviewSummary {
  accuracy: number;
  best: number;
  good: number;
  inaccuracy: number;
  mistake: number;
  blunder: number;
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

export const MAX_REVIEW_PLIES = 140;
export const REVIEW_DEPTH = 8;

export function emptySummary(): ReviewSummary {
  return { accuracy: 100, best: 0, good: 0, inaccuracy: 0, mistake: 0, blunder: 0 };
}

interface Search {
  cp: number;
  mate: number | null;
  bestSan: string;
  bestUci: string;
}

async function search(analyzer: Analyzer, fen: string): Promise<Search> {
  const first = (await analyzer(fen, REVIEW_DEPTH, 1)).lines[0];
  return first
    ? {
        cp: first.evalCpWhite,
        mate: first.mateWhite,
        bestSan: first.bestSan,
        bestUci: first.bestUci,
      }
    : { cp: 0, mate: null, bestSan: '', bestUci: '' };
}

function countIn(summary: ReviewSummary, classification: Classification): void {
  switch (classification) {
    case 'brilliant':
    case 'great':
    case 'best':
      summary.best++;
      break;
    case 'good':
    case 'inaccuracy':
    case 'mistake':
      summary[classification]++;
      break;
    default:
      summary.blunder++;
  }
}

const mean = (values: number[]): number =>
  values.length ? round1(values.reduce((a, b) => a + b, 0) / values.length) : 100;

/** Searches done so far out of those the review needs. */
export type ReviewProgress = (done: number, total: number) => void;

/**
 * Reviews the main line (at most 140 moves) with n + 1 searches, strictly one after another,
 * reporting after each search.
 */
export async function localReview(
  analyzer: Analyzer,
  pgn: string,
  onProgress?: ReviewProgress,
): Promise<GameReview> {
  const headers = parsePgnHeaders(pgn);
  const tree = new MoveTree();
  tree.loadPgnMoves(pgn);
  const nodes = tree.getMainlineNodes().slice(0, MAX_REVIEW_PLIES);
  const opening = lookupOpening(nodes.map((n) => n.san!));
  const whiteSummary = emptySummary();
  const blackSummary = emptySummary();
  if (nodes.length === 0) return { headers, opening: null, whiteSummary, blackSummary, plies: [] };

  const fens = [tree.root.fen, ...nodes.map((n) => n.fen)];
  const searches: Search[] = [];
  onProgress?.(0, fens.length);
  for (const fen of fens) {
    searches.push(await search(analyzer, fen));
    onProgress?.(searches.length, fens.length);
  }

  const accuracies: Record<'white' | 'black', number[]> = { white: [], black: [] };
  const plies = nodes.map((node, i): ReviewPly => {
    const fenBefore = fens[i];
    const san = node.san!;
    const uci = node.uci!;
    const before = searches[i];
    const mover = fenTurn(fenBefore);
    const mates = san.includes('#');
    const cpAfter = mates ? (mover === 'white' ? 10000 : -10000) : searches[i + 1].cp;
    const mateAfter = mates ? 0 : searches[i + 1].mate;
    const toMover = (p: number) => (mover === 'white' ? p : 100 - p);
    const chanceBefore = toMover(winPercent(before.cp));
    const chanceAfter = toMover(winPercent(cpAfter));
    // Castling: the tree keeps king-takes-rook, the engine the two-square king move; SAN agrees.
    const isBest = uci === before.bestUci || san === before.bestSan;
    const classification = isBest ? 'best' : classifyLoss(chanceBefore, chanceAfter);
    const accuracy = isBest ? 100 : moveAccuracy(chanceBefore, chanceAfter);
    accuracies[mover].push(accuracy);
    countIn(mover === 'white' ? whiteSummary : blackSummary, classification);
    const bestUci = before.bestUci || uci;
    const bestText = describeMove(fenBefore, bestUci);
    return {
      ply: i + 1,
      mover,
      san,
      uci,
      fenBefore,
      fenAfter: node.fen,
      evalCpWhite: cpAfter,
      mateWhite: mateAfter,
      winPercentWhite: winPercent(cpAfter),
      accuracy,
      classification,
      bestSan: before.bestSan || san,
      bestUci,
      playedText: describeMove(fenBefore, uci),
      bestText,
      commentFr: verdictText(
        classification,
        isBest,
        bestText,
        before.cp,
        before.mate,
        cpAfter,
        mateAfter,
      ),
    };
  });
  whiteSummary.accuracy = mean(accuracies.white);
  blackSummary.accuracy = mean(accuracies.black);
  return { headers, opening, whiteSummary, blackSummary, plies };
}

async function serverReview(base: string, pgn: string): Promise<GameReview> {
  const response = await serverFetch(`${trimBase(base)}/api/engine/game-review`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ pgn }),
  });
  const body: unknown = await response.json();
  // Arrays are objects to `typeof`, but no review.
  const record =
    typeof body === 'object' && body !== null && !Array.isArray(body)
      ? (body as Record<string, unknown>)
      : null;
  const error = typeof record?.error === 'string' ? record.error : '';
  if (error) throw new Error(error);
  // A reply that is not an object would break every reader of the review.
  if (!response.ok || !record) throw new Error(`Erreur Game Review (${response.status})`);
  return record as unknown as GameReview;
}

/**
 * The game review, local engine first in the desktop, else the companion server. Only the
 * local review reports its progress; the server answers with the whole review at once.
 */
export function requestReview(
  base: string,
  pgn: string,
  onProgress?: ReviewProgress,
): Promise<GameReview> {
  return localOrServer(
    () => localReview(localAnalyzer, pgn, onProgress),
    () => serverReview(base, pgn),
  );
}
