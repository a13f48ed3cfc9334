import { makeSanAndPlay } from 'chessops/san';
import { parseUci } from 'chessops/util';
import { lookupOpening, type Opening } from './openings';
import { fenTurn, strictPosition } from './position';

/** One ranked variation, scored from White's side. */
export interface EngineLine {
  multipv: number;
  /** Depth of the search that gave the line (absent in a reply that does not say). */
  depth?: number;
  evalCpWhite: number;
  mateWhite: number | null;
  bestUci: string;
  bestSan: string;
  pvUci: string[];
  pvSan: string[];
}

export interface EngineLineSet {
  turn: 'white' | 'black';
  lines: EngineLine[];
}

export interface PositionAnalysis {
  fen: string;
  turn: 'white' | 'black';
  evalCpWhite: number;
  mateWhite: number | null;
  winPercentWhite: number;
  opening: Opening | null;
  lines: EngineLine[];
}

/**
 * Any engine search: the host's, the test engine's, or a scripted one. With `nodes`, the search
 * is a repeatable one (a fixed node budget on a cleared single-thread engine) and `depth` is
 * not used.
 */
export type Analyzer = (
  fen: string,
  depth: number,
  multipv: number,
  nodes?: number,
) => Promise<EngineLineSet>;

export interface AnalysisRequest {
  fen: string;
  depth: number;
  multipv: number;
  movesSan?: readonly string[];
}

/** A host command call, as the bridge makes it. */
export type CommandCall = (name: string, args: Record<string, unknown>) => Promise<unknown>;

const MAX_PV = 6;
const DEPTH = /(?:^|\s)depth\s+(\d+)(?:\s|$)/;
const MULTIPV = /(?:^|\s)multipv\s+(\d+)(?:\s|$)/;
const SCORE = /(?:^|\s)score\s+(cp|mate)\s+(-?\d+)(?:\s|$)/;

interface KeptLine {
  depth: number;
  score: number; // side to move
  mate: number | null; // side to move
  moves: string[];
}

// Avoids -0 leaking out of a sign flip (it compares unequal to 0 in deep-equality checks).
const flip = (value: number, sign: number): number => value * sign + 0;

/** SAN of the variation's playable beginning; throws when the FEN is not a playable position. */
export function pvToSan(fen: string, pvUci: readonly string[]): string[] {
  const pos = strictPosition(fen);
  const sans: string[] = [];
  for (const uci of pvUci) {
    const move = parseUci(uci);
    if (!move || !pos.isLegal(move)) break;
    sans.push(makeSanAndPlay(pos, move));
  }
  return sans;
}

/** The deepest "info … pv" line per rank, scored from White's side, in rank order. */
export function parseEngineOutput(fen: string, output: readonly string[]): EngineLineSet {
  const turn = fenTurn(fen);
  const sign = turn === 'white' ? 1 : -1;
  const kept = new Map<number, KeptLine>();
  for (const text of output) {
    if (!text.startsWith('info ')) continue;
    const pvAt = text.indexOf(' pv ');
    if (pvAt < 0) continue;
    // Fields are read before the variation so that move text can never pass for one.
    const head = text.slice(0, pvAt);
    const depth = DEPTH.exec(head);
    const score = SCORE.exec(head);
    if (!depth || !score) continue;
    const moves = text
      .slice(pvAt + 4)
      .trim()
      .split(/\s+/)
      .filter((m) => m !== '')
      .slice(0, MAX_PV);
    if (moves.length === 0) continue;
    const rank = Number(MULTIPV.exec(head)?.[1] ?? 1);
    const d = Number(depth[1]);
    const previous = kept.get(rank);
    if (previous && previous.depth > d) continue;
    const n = Number(score[2]);
    const isMate = score[1] === 'mate';
    kept.set(rank, {
      depth: d,
      score: isMate ? (n > 0 ? 10000 - 10 * n : -10000 - 10 * n) : n,
      mate: isMate ? n : null,
      moves,
    });
  }
  const lines = [...kept.entries()]
    .sort(([a], [b]) => a - b)
    .map(([multipv, line]): EngineLine => {
      const pvSan = pvToSan(fen, line.moves);
      return {
        multipv,
        depth: line.depth,
        evalCpWhite: flip(line.score, sign),
        mateWhite: line.mate === null ? null : flip(line.mate, sign),
        bestUci: line.moves[0],
        bestSan: pvSan[0] ?? line.moves[0],
        pvUci: line.moves,
        pvSan,
      };
    });
  return { turn, lines };
}

/** White's winning chance in percent; scores beyond ±1500 (mates included) are capped. */
export function winPercent(cpWhite: number): number {
  const cp = Math.max(-1500, Math.min(1500, cpWhite));
  return 50 + 50 * (2 / (1 + Math.exp(-0.00368208 * cp)) - 1);
}

/**
 * An analyser over any `engine_analyze` command implementation. With a `slot`, each search
 * replaces the previous one of that slot still queued or running in the host (which then
 * rejects): for the live analysis, where only the shown position matters.
 */
export function commandAnalyzer(call: CommandCall, slot?: string): Analyzer {
  return async (fen, depth, multipv, nodes) => {
    const args: Record<string, unknown> = { fen, depth, multipv };
    if (slot !== undefined) args.slot = slot;
    if (nodes !== undefined) args.nodes = nodes;
    const output = await call('engine_analyze', args);
    if (!Array.isArray(output)) throw new Error('Réponse du moteur illisible');
    return parseEngineOutput(fen, output as string[]);
  };
}

export async function buildPositionAnalysis(
  analyzer: Analyzer,
  request: AnalysisRequest,
): Promise<PositionAnalysis> {
  const { turn, lines } = await analyzer(request.fen, request.depth, request.multipv);
  const first = lines[0];
  const evalCpWhite = first ? first.evalCpWhite : 0;
  return {
    fen: request.fen,
    turn,
    evalCpWhite,
    mateWhite: first ? first.mateWhite : null,
    winPercentWhite: winPercent(evalCpWhite),
    opening: request.movesSan ? lookupOpening(request.movesSan) : null,
    lines,
  };
}
