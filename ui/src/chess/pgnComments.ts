// The commands players' tools write inside PGN comments: clocks, evaluations, arrows and
// circles. The comment keeps them as written; these read them for the board and the list.
import { parseComment } from 'chessops/pgn';
import type { SquareName } from 'chessops/types';

export interface CommentShape {
  orig: SquareName;
  /** Absent for a circle. */
  dest?: SquareName;
  brush: 'green' | 'red' | 'yellow' | 'blue';
}

export interface CommentData {
  /** What the annotator wrote, commands left out. */
  text: string;
  shapes: CommentShape[];
  /** Seconds left on the mover's clock. */
  clock?: number;
  /** Evaluation in centipawns for White, or mate in n (positive: White mates). */
  evalCp?: number;
  mate?: number;
}

const NAMES = 'abcdefgh';
const squareName = (sq: number): SquareName => `${NAMES[sq & 7]}${(sq >> 3) + 1}` as SquareName;

/** All comments of a move read together; later commands win. */
export function readComments(comments: readonly string[] | undefined): CommentData {
  const data: CommentData = { text: '', shapes: [] };
  const texts: string[] = [];
  for (const raw of comments ?? []) {
    const c = parseComment(raw);
    // Commands of other tools stay in the comment but are not for reading.
    const text = c.text
      .replace(/\[%[^\]]*\]/g, ' ')
      .replace(/\s+/g, ' ')
      .trim();
    if (text) texts.push(text);
    for (const s of c.shapes) {
      data.shapes.push({
        orig: squareName(s.from),
        ...(s.to !== s.from ? { dest: squareName(s.to) } : {}),
        brush: s.color,
      });
    }
    if (c.clock !== undefined) data.clock = c.clock;
    if (c.evaluation) {
      if ('pawns' in c.evaluation) data.evalCp = Math.round(c.evaluation.pawns * 100);
      else data.mate = c.evaluation.mate;
    }
  }
  data.text = texts.join(' ');
  return data;
}

/** The comment text a player typed, made safe to write inside braces. */
export function cleanCommentText(text: string): string {
  return text.replace(/[{}]/g, '').trim();
}
