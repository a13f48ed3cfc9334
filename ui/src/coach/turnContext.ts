// What the coach is told about the shown position: the request record, the move evidence the
// answer may cite, and the engine's plan in words.
import { isNormal, parseUci } from 'chessops';
import { makeFen } from 'chessops/fen';
import type { EngineLine } from '../chess/engine';
import { describeBoard, describeEval, describeMove } from '../chess/notation';
import { lookupOpening } from '../chess/openings';
import { lenientPosition } from '../chess/position';
import type { ReviewPly } from '../chess/review';
import { readComments } from '../chess/pgnComments';
import { isMoveMark, MOVE_MARKS, nagGlyph } from '../chess/pgnNags';
import type { MoveNode, MoveTree } from '../chess/tree';
import type { MoveEvidence } from './claims';
import { positionFacts } from './facts';
import type { CoachHistoryEntry, CoachRequest } from './prompt';

/** The reviewed move shown on the board. */
export type ReviewedMove = Pick<
  ReviewPly,
  | 'fenBefore'
  | 'fenAfter'
  | 'uci'
  | 'bestUci'
  | 'bestSan'
  | 'bestText'
  | 'playedText'
  | 'evalCpWhite'
  | 'mateWhite'
  | 'classification'
>;

/** The engine's first line for the shown position. */
export type CoachEngineLine = Pick<
  EngineLine,
  'bestUci' | 'bestSan' | 'evalCpWhite' | 'mateWhite' | 'pvUci'
>;

/** The position as the board shows it. */
export interface ShownPosition {
  fen: string;
  /** FEN of the shown node's parent; the tree's first position for its first move and root. */
  previousFen: string;
  /** The move that led to the shown position, UCI; null at the tree's first position. */
  uci: string | null;
  /** SAN moves from the tree's first position to the shown one. */
  pathSan: readonly string[];
  /** What the game's annotator wrote on the shown move, when anything. */
  annotation?: string;
}

/** The annotator's mark and comment on a move in one sentence, or undefined. */
export function annotationOf(node: MoveNode): string | undefined {
  if (node.san === null) return undefined;
  const text = readComments(node.comments).text;
  const marks = (node.nags ?? [])
    .map((nag) => {
      const name = isMoveMark(nag) ? MOVE_MARKS.find((m) => m.nag === nag)?.name : undefined;
      const glyph = nagGlyph(nag);
      return name ? `${glyph} (${name.toLowerCase()})` : glyph;
    })
    .filter(Boolean);
  if (!text && marks.length === 0) return undefined;
  const parts = [`Note de l'annotateur sur ${node.san}`];
  if (marks.length > 0) parts.push(` : marque ${marks.join(', ')}`);
  if (text) parts.push(`${marks.length > 0 ? ', ' : ' : '}« ${text} »`);
  return `${parts.join('')}.`;
}

export const HISTORY_TEXT_LIMIT = 1500;
export const QUESTION_LIMIT = 1000;
const PLAN_MOVES = 4;

/** The shown node of a tree, as the coach needs it. */
export function shownPositionOf(tree: MoveTree): ShownPosition {
  const node = tree.current;
  const parent = node.parentId !== null ? tree.getNode(node.parentId) : undefined;
  return {
    fen: node.fen,
    previousFen: parent ? parent.fen : tree.root.fen,
    uci: node.uci,
    pathSan: tree.getPathToCurrent().map((n) => n.san ?? ''),
    ...(annotationOf(node) ? { annotation: annotationOf(node) } : {}),
  };
}

/** The review's entry for the shown ply, when it was made from the same position. */
export function reviewedMoveAt<T extends { fenAfter: string }>(
  plies: readonly T[],
  ply: number,
  shownFen: string,
): T | undefined {
  if (ply <= 0) return undefined;
  const entry = plies[ply - 1];
  return entry && entry.fenAfter === shownFen ? entry : undefined;
}

export interface EnginePlan {
  /** Each move in words. */
  texts: string[];
  evidence: MoveEvidence[];
}

/** The first moves of the engine's variation, played from the FEN while they stay legal. */
export function buildPlan(fen: string, pvUci: readonly string[]): EnginePlan {
  const plan: EnginePlan = { texts: [], evidence: [] };
  const pos = lenientPosition(fen);
  if (!pos) return plan;
  for (const uci of pvUci.slice(0, PLAN_MOVES)) {
    const move = parseUci(uci);
    if (!move || !isNormal(move) || !pos.isLegal(move)) break;
    const before = makeFen(pos.toSetup());
    plan.evidence.push({ fenBefore: before, uci });
    plan.texts.push(describeMove(before, uci));
    pos.play(move);
  }
  return plan;
}

export interface CoachTurnInput {
  shown: ShownPosition;
  playerColor: 'white' | 'black';
  question: string;
  history: readonly CoachHistoryEntry[];
  reviewed?: ReviewedMove;
  /** Only read when there is no reviewed move. */
  line?: CoachEngineLine;
}

export interface CoachTurnContext {
  request: CoachRequest;
  /** The discussed FEN, against which answers are checked. */
  fen: string;
  facts: string[];
  evidence: MoveEvidence[];
  /** The best move in words, when known. */
  bestText?: string;
}

/** Everything one question sends and checks against. */
export function buildTurnContext(input: CoachTurnInput): CoachTurnContext {
  const { shown, reviewed } = input;
  const line = reviewed ? undefined : input.line;
  const fen = reviewed ? reviewed.fenBefore : shown.fen;

  const bestText = reviewed
    ? reviewed.bestText
    : line
      ? describeMove(shown.fen, line.bestUci)
      : undefined;
  const scored = reviewed ?? line;
  const evalWords = scored ? describeEval(scored.evalCpWhite, scored.mateWhite) : undefined;
  const facts = [
    ...(evalWords ? [`Évaluation de Stockfish : ${evalWords}.`] : []),
    ...(shown.annotation ? [shown.annotation] : []),
    ...positionFacts(fen, input.playerColor),
  ];

  const evidence: MoveEvidence[] = reviewed
    ? [
        { fenBefore: fen, uci: reviewed.uci },
        { fenBefore: fen, uci: reviewed.bestUci },
      ]
    : shown.uci
      ? [{ fenBefore: shown.previousFen, uci: shown.uci }]
      : [];
  const plan = line ? buildPlan(fen, line.pvUci) : { texts: [], evidence: [] };
  evidence.push(...plan.evidence);

  const opening = lookupOpening(shown.pathSan);
  const lastMoveText = reviewed
    ? reviewed.playedText
    : shown.uci
      ? describeMove(shown.previousFen, shown.uci)
      : undefined;
  const request: CoachRequest = {
    fen,
    boardText: describeBoard(fen),
    facts,
    planText: plan.texts,
    ...(opening ? { openingName: opening.name } : {}),
    ...(lastMoveText !== undefined ? { lastMoveText } : {}),
    ...(reviewed ? { bestMoveSan: reviewed.bestSan } : line ? { bestMoveSan: line.bestSan } : {}),
    ...(bestText !== undefined ? { bestMoveText: bestText } : {}),
    ...(reviewed ? { classification: reviewed.classification } : {}),
    playerColor: input.playerColor,
    history: input.history.map((h) => ({
      role: h.role,
      text: h.text.slice(0, HISTORY_TEXT_LIMIT),
    })),
    question: input.question.slice(0, QUESTION_LIMIT),
  };
  return { request, fen, facts, evidence, ...(bestText !== undefined ? { bestText } : {}) };
}
