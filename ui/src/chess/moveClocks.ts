// The clock readings a game's text carries ("{[%clk 0:02:59.9]}" after each move, as Chess.com
// writes them) and its live time control, for the diagnosis's time figures.
import { parsePgn } from 'chessops/pgn';
import { repairTagLines } from './pgnTags';

export interface MoveClocks {
  /** Seconds left after each main-line move, null where the text says nothing. */
  after: (number | null)[];
  /** Starting time and increment of a live time control ("180+2"); null otherwise. */
  baseSeconds: number | null;
  incrementSeconds: number | null;
}

const CLOCK = /\[%clk\s+(\d+):(\d{1,2}):(\d{1,2}(?:\.\d+)?)\]/;

function clockOf(comments: readonly string[] | undefined): number | null {
  for (const c of comments ?? []) {
    const m = CLOCK.exec(c);
    if (m) return Number(m[1]) * 3600 + Number(m[2]) * 60 + Number(m[3]);
  }
  return null;
}

const seconds = (text: string | undefined) =>
  text !== undefined && /^\d+(\.\d+)?$/.test(text) ? Number(text) : null;

/** "180+2" gives 180 and 2, "600" 600 and 0; a daily control ("1/86400") gives nothing. */
export function liveTimeControl(text: string | undefined): [number, number] | null {
  if (!text || text.includes('/')) return null;
  const [base, inc = '0', ...rest] = text.trim().split('+');
  const b = seconds(base);
  const i = seconds(inc);
  return rest.length === 0 && b !== null && i !== null ? [b, i] : null;
}

export function moveClocks(pgn: string): MoveClocks {
  const game = parsePgn(repairTagLines(pgn))[0];
  if (!game) return { after: [], baseSeconds: null, incrementSeconds: null };
  const after = [...game.moves.mainline()].map((m) => clockOf(m.comments));
  const tc = liveTimeControl(game.headers.get('TimeControl'));
  return { after, baseSeconds: tc?.[0] ?? null, incrementSeconds: tc?.[1] ?? null };
}

/**
 * For the move of index i: the clock before it (after the player's previous move, or the
 * starting time for a first move) and the seconds it took, increment given back; nothing when
 * a reading is missing.
 */
export function moveTime(
  clocks: MoveClocks,
  i: number,
): { clockBefore: number; secondsSpent: number } | null {
  const now = clocks.after[i];
  if (now === null || now === undefined || clocks.incrementSeconds === null) return null;
  const previous = i >= 2 ? clocks.after[i - 2] : clocks.baseSeconds;
  if (previous === null || previous === undefined) return null;
  return {
    clockBefore: previous,
    secondsSpent: Math.max(0, previous - now + clocks.incrementSeconds),
  };
}
