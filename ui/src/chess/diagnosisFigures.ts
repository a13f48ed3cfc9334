// The figures of a multi-game diagnosis, counted from the player's judged moves. The companion
// server counts its Chess.com diagnosis with the same rules (server/chesscom/scan_figures.cpp);
// data/vectors/diagnosis-figures.json holds games both sides must count alike.
import { round1, type Classification } from './classify';
import { coachSynthesis, trainingPriorities } from './diagnosisTexts';

export type Phase = 'opening' | 'middlegame' | 'endgame';
export const PHASES: readonly Phase[] = ['opening', 'middlegame', 'endgame'];

/** One move of the player, judged by a review. */
export interface JudgedMove {
  /** Full-move number in the game. */
  moveNumber: number;
  san: string;
  fenBefore: string;
  bestUci: string;
  accuracy: number;
  classification: Classification;
  /** The mover's winning chance given away, points. */
  chanceLoss: number;
  /** The mover's evaluation given away, pawns. */
  evalDropPawns: number;
  secondsSpent?: number | null;
  clockBefore?: number | null;
}

export interface JudgedGame {
  label: string;
  playerColor: 'white' | 'black';
  result: 'win' | 'draw' | 'loss';
  opening: { eco: string; name: string } | null;
  moves: JudgedMove[];
  /** The player's accuracy of a game whose moves are not known. */
  accuracy?: number;
}

export interface OpeningFigure {
  eco: string;
  name: string;
  games: number;
  winRatePct: number;
}

export interface BlunderFigure {
  gameLabel: string;
  moveNumber: number;
  playedSan: string;
  evalDropPawns: number;
  fenBefore: string;
  bestUci: string;
  playerColor: 'white' | 'black';
}

export type PhaseNumbers = Record<Phase, number>;

/** Shaped as the server's Chess.com diagnosis, so the same cards draw either. */
export interface DiagnosisFigures {
  gamesAnalyzed: number;
  wins: number;
  draws: number;
  losses: number;
  overallWinRatePct: number;
  overallAccuracy: number;
  phaseAccuracy: PhaseNumbers;
  phaseBlunders: PhaseNumbers;
  phaseMoves: PhaseNumbers;
  bestOpenings: OpeningFigure[];
  weakestOpenings: OpeningFigure[];
  timeManagement: { impulsiveBlunders: number; timeTroubleBlunders: number };
  totalBlunders: number;
  criticalBlunders: BlunderFigure[];
  trainingPriorities: string[];
  coachSynthesis: string;
}

export const OPENINGS_SHOWN = 3;
export const CRITICAL_SHOWN = 5;
const IMPULSIVE_SECONDS = 2.5;
const IMPULSIVE_CLOCK = 60;
const TIME_TROUBLE_CLOCK = 20;

/** Moves 1-10, 11-26, 27 and after. */
export function phaseOf(moveNumber: number): Phase {
  if (moveNumber <= 10) return 'opening';
  if (moveNumber <= 26) return 'middlegame';
  return 'endgame';
}

const isBlunder = (m: JudgedMove) => m.classification === 'blunder';

/** The mean of the moves' accuracies, one decimal; 100 without moves. */
export function meanAccuracy(moves: readonly JudgedMove[]): number {
  if (moves.length === 0) return 100;
  let sum = 0;
  for (const m of moves) sum += m.accuracy;
  return round1(sum / moves.length);
}

/** (wins + draws / 2) / games in percent, one decimal. */
export function successPct(wins: number, draws: number, games: number): number {
  if (games === 0) return 0;
  return round1(((wins + draws / 2) / games) * 100);
}

/** The name most games of a code carry; the first (newest) game's on a tie. */
function usualName(names: readonly string[]): string {
  let best = '';
  let bestCount = 0;
  for (const n of names) {
    const c = names.filter((x) => x === n).length;
    if (c > bestCount) {
      best = n;
      bestCount = c;
    }
  }
  return best;
}

function openingFigures(games: readonly JudgedGame[]) {
  const byEco = new Map<string, { names: string[]; games: number; wins: number; draws: number }>();
  for (const g of games) {
    if (!g.opening) continue;
    const t = byEco.get(g.opening.eco) ?? { names: [], games: 0, wins: 0, draws: 0 };
    byEco.set(g.opening.eco, t);
    t.names.push(g.opening.name);
    t.games += 1;
    if (g.result === 'win') t.wins += 1;
    if (g.result === 'draw') t.draws += 1;
  }
  const codes = [...byEco.keys()].sort();
  // One game says little about an opening when others were played several times.
  const someRepeated = codes.some((eco) => byEco.get(eco)!.games >= 2);
  const stats: OpeningFigure[] = [];
  for (const eco of codes) {
    const t = byEco.get(eco)!;
    if (someRepeated && t.games < 2) continue;
    stats.push({
      eco,
      name: usualName(t.names),
      games: t.games,
      winRatePct: successPct(t.wins, t.draws, t.games),
    });
  }
  const best = [...stats]
    .sort((a, b) => b.winRatePct - a.winRatePct || b.games - a.games)
    .filter((s) => s.winRatePct >= 50)
    .slice(0, OPENINGS_SHOWN);
  const weakest = [...stats]
    .sort((a, b) => a.winRatePct - b.winRatePct || b.games - a.games)
    .filter((s) => s.winRatePct < 50)
    .slice(0, OPENINGS_SHOWN);
  return { best, weakest };
}

/** Every figure of the diagnosis of `games` (newest first), with its two texts. */
export function diagnosisFigures(games: readonly JudgedGame[]): DiagnosisFigures {
  const byPhase: Record<Phase, JudgedMove[]> = { opening: [], middlegame: [], endgame: [] };
  let wins = 0;
  let draws = 0;
  let losses = 0;
  let accuracySum = 0;
  let gamesWithMoves = 0;
  let impulsive = 0;
  let timeTrouble = 0;
  let totalBlunders = 0;
  const blunders: (BlunderFigure & { chanceLoss: number })[] = [];
  for (const g of games) {
    if (g.result === 'win') wins += 1;
    else if (g.result === 'loss') losses += 1;
    else draws += 1;
    if (g.moves.length > 0) {
      accuracySum += meanAccuracy(g.moves);
      gamesWithMoves += 1;
    } else if (typeof g.accuracy === 'number') {
      accuracySum += g.accuracy;
      gamesWithMoves += 1;
    }
    for (const m of g.moves) {
      byPhase[phaseOf(m.moveNumber)].push(m);
      if (!isBlunder(m)) continue;
      totalBlunders += 1;
      if (typeof m.secondsSpent === 'number' && typeof m.clockBefore === 'number') {
        if (m.secondsSpent < IMPULSIVE_SECONDS && m.clockBefore > IMPULSIVE_CLOCK) impulsive += 1;
        if (m.clockBefore < TIME_TROUBLE_CLOCK) timeTrouble += 1;
      }
      blunders.push({
        gameLabel: g.label,
        moveNumber: m.moveNumber,
        playedSan: m.san,
        evalDropPawns: m.evalDropPawns,
        fenBefore: m.fenBefore,
        bestUci: m.bestUci,
        playerColor: g.playerColor,
        chanceLoss: m.chanceLoss,
      });
    }
  }
  // Worst first: the winning chance given away, then the material.
  blunders.sort((a, b) => b.chanceLoss - a.chanceLoss || b.evalDropPawns - a.evalDropPawns);
  const phaseNumbers = (f: (p: Phase) => number) =>
    ({ opening: f('opening'), middlegame: f('middlegame'), endgame: f('endgame') }) as PhaseNumbers;
  const openings = openingFigures(games);
  const figures: DiagnosisFigures = {
    gamesAnalyzed: games.length,
    wins,
    draws,
    losses,
    overallWinRatePct: successPct(wins, draws, games.length),
    overallAccuracy: gamesWithMoves > 0 ? round1(accuracySum / gamesWithMoves) : 100,
    phaseAccuracy: phaseNumbers((p) => meanAccuracy(byPhase[p])),
    phaseBlunders: phaseNumbers((p) => byPhase[p].filter(isBlunder).length),
    phaseMoves: phaseNumbers((p) => byPhase[p].length),
    bestOpenings: openings.best,
    weakestOpenings: openings.weakest,
    timeManagement: { impulsiveBlunders: impulsive, timeTroubleBlunders: timeTrouble },
    totalBlunders,
    criticalBlunders: blunders.slice(0, CRITICAL_SHOWN).map(({ chanceLoss: _, ...b }) => b),
    trainingPriorities: [],
    coachSynthesis: '',
  };
  figures.trainingPriorities = trainingPriorities(figures);
  figures.coachSynthesis = coachSynthesis(figures);
  return figures;
}
