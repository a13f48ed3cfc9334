import { parseUci, squareFile, squareRank, type Color, type NormalMove, type Role } from 'chessops';
import type { Chess } from 'chessops/chess';
import { makeSan } from 'chessops/san';
import { strictPosition } from '../chess/position';
import { clampElo, noiseAmplitudeForElo, windowForElo } from './elo';
import { pickChatLine, type Playstyle } from './playstyles';

/** An engine line's first move with its score from the mover's point of view. */
export interface StyleCandidate {
  uci: string;
  evalCp: number;
}

export interface ScoredCandidate {
  uci: string;
  /** The UCI text when the move does not fit the position. */
  san: string;
  score: number;
  /** Rank of the candidate in the list given. */
  index: number;
}

export interface StyledMove {
  uci: string;
  san: string;
  index: number;
  flavorLine: string;
  /** Kept candidates, best score first. */
  ranking: ScoredCandidate[];
}

export interface StyleTerms {
  kingAttack: number;
  solidity: number;
  simplification: number;
  tension: number;
}

/** Bot piece values; the king is worth nothing here. */
const BOT_VALUE: Record<Role, number> = {
  pawn: 1,
  knight: 3,
  bishop: 3,
  rook: 5,
  queen: 9,
  king: 0,
};

export const ILLEGAL_SCORE = -99999;

interface Before {
  opponentKing: number | undefined;
  material: number;
  queens: number;
}

function totalMaterial(pos: Chess): number {
  let sum = 0;
  for (const [, piece] of pos.board) sum += BOT_VALUE[piece.role];
  return sum;
}

function snapshot(pos: Chess): Before {
  return {
    opponentKing: pos.board.kingOf(pos.turn === 'white' ? 'black' : 'white'),
    material: totalMaterial(pos),
    queens: pos.board.queen.size(),
  };
}

const relRank = (square: number, mover: Color): number =>
  mover === 'white' ? squareRank(square) : 7 - squareRank(square);

/** The four style terms of a legal move, before weighting. */
export function moveStyleTerms(pos: Chess, move: NormalMove, before = snapshot(pos)): StyleTerms {
  const mover = pos.turn;
  const role = pos.board.getRole(move.from);
  const san = makeSan(pos, move);
  const capture = pos.board.has(move.to);
  const after = pos.clone();
  after.play(move);
  const check = after.isCheck();
  const removed = before.material - totalMaterial(after);
  const queenGone = after.board.queen.size() < before.queens;
  const rel = relRank(move.to, mover);
  const file = squareFile(move.to);
  const rank = squareRank(move.to);

  let kingAttack = check ? 85 : 0;
  if (before.opponentKing !== undefined) {
    const k = before.opponentKing;
    const d = Math.abs(file - squareFile(k)) + Math.abs(rank - squareRank(k));
    kingAttack += 10 * Math.max(0, 8 - d);
  }
  if (rel >= 4) kingAttack += 28;

  let solidity = san.startsWith('O-O') ? 115 : 0;
  if (file >= 2 && file <= 5 && rank >= 2 && rank <= 5) solidity += 26;
  if ((role === 'knight' || role === 'bishop') && rel <= 3) solidity += 30;

  let simplification = 24 * removed;
  if (queenGone) simplification += 95;
  if (!capture) simplification -= 10;

  let tension = check ? 45 : 0;
  tension += queenGone ? -90 : 25;
  if (removed === 0 && rel >= 3) tension += 35;

  return { kingAttack, solidity, simplification, tension };
}

export function styleBonus(terms: StyleTerms, style: Playstyle): number {
  const w = style.weights;
  return (
    (w.kingAttack - 1) * terms.kingAttack +
    (w.solidity - 1) * terms.solidity +
    (w.simplification - 1) * terms.simplification +
    (w.tacticalTension - 1) * terms.tension
  );
}

/**
 * Picks among the engine's good moves: the Elo bounds how far below the best line the bot
 * may stray and how much noise it adds; the style bends the choice towards its taste.
 */
export function chooseStyledMove(
  fen: string,
  candidates: readonly StyleCandidate[],
  style: Playstyle,
  elo: number,
  random: () => number = Math.random,
): StyledMove {
  if (candidates.length === 0) throw new Error('Aucun coup candidat.');
  const pos = strictPosition(fen);
  const best = Math.max(...candidates.map((c) => c.evalCp));
  const e = clampElo(elo);
  const window = windowForElo(e);
  const amplitude = noiseAmplitudeForElo(e);
  const before = snapshot(pos);

  const ranking: ScoredCandidate[] = [];
  candidates.forEach((c, index) => {
    if (c.evalCp < best - window) return;
    const move = parseUci(c.uci);
    if (!move || !('from' in move) || !pos.isLegal(move)) {
      ranking.push({ uci: c.uci, san: c.uci, score: ILLEGAL_SCORE, index });
      return;
    }
    const san = makeSan(pos, move);
    const bonus = styleBonus(moveStyleTerms(pos, move, before), style);
    const noise = (random() - 0.5) * amplitude;
    ranking.push({ uci: c.uci, san, score: 0.55 * (c.evalCp - best) + bonus + noise, index });
  });
  // Array.prototype.sort is stable: equal scores keep the engine's order.
  ranking.sort((a, b) => b.score - a.score);
  const chosen = ranking[0];
  return {
    uci: chosen.uci,
    san: chosen.san,
    index: chosen.index,
    flavorLine: pickChatLine(style, random),
    ranking,
  };
}
