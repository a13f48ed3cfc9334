// The last diagnosis, kept in the store so the screen shows it again on the next visit.
import type { ChessComScan, PhaseFigures } from '../server/endpoints';
import { readValue, writeValue } from '../platform/store';

export const LAST_SCAN_KEY = 'pawnforge_last_scan_v1';

const num = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);
const list = <T>(v: unknown): T[] => (Array.isArray(v) ? (v as T[]) : []);
const record = (v: unknown): Record<string, unknown> =>
  v !== null && typeof v === 'object' && !Array.isArray(v) ? (v as Record<string, unknown>) : {};

function phases(v: unknown): PhaseFigures {
  const p = record(v);
  return { opening: num(p.opening), middlegame: num(p.middlegame), endgame: num(p.endgame) };
}

/**
 * A scan the screen can draw whatever it was given: missing lists and figures become empty
 * lists and zeros. Null for something that is not a scan at all.
 */
export function readScan(value: unknown): ChessComScan | null {
  const s = record(value);
  if (typeof s.gamesAnalyzed !== 'number') return null;
  const time = record(s.timeManagement);
  return {
    ...s,
    gamesAnalyzed: num(s.gamesAnalyzed),
    overallWinRatePct: num(s.overallWinRatePct),
    overallAccuracy: num(s.overallAccuracy),
    coachSynthesis: typeof s.coachSynthesis === 'string' ? s.coachSynthesis : '',
    trainingPriorities: list<unknown>(s.trainingPriorities).filter(
      (t): t is string => typeof t === 'string',
    ),
    phaseAccuracy: phases(s.phaseAccuracy),
    phaseBlunders: phases(s.phaseBlunders),
    bestOpenings: list(s.bestOpenings),
    weakestOpenings: list(s.weakestOpenings),
    timeManagement: {
      impulsiveBlunders: num(time.impulsiveBlunders),
      timeTroubleBlunders: num(time.timeTroubleBlunders),
    },
    criticalBlunders: list(s.criticalBlunders),
  };
}

export function loadLastScan(): ChessComScan | null {
  return readScan(readValue<unknown>(LAST_SCAN_KEY));
}

export function saveLastScan(scan: ChessComScan): void {
  writeValue(LAST_SCAN_KEY, scan);
}
