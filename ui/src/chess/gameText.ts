// A game or a position as the user pastes or opens it: the moves that can be played are
// kept, and when the text goes on with a move that cannot be played, where it stopped.
import { lenientPosition } from './position';
import { repairTagLines } from './pgnTags';
import { MoveTree } from './tree';

/** The first move of a text that could not be played. */
export interface StoppedMove {
  /** Its move number as the PGN writes it ("3" for "3. Fxh7" or "3... Fxh7"). */
  moveNumber: number;
  /** The move as written in the text. */
  text: string;
}

export interface GameText {
  tree: MoveTree;
  moves: number;
  stopped: StoppedMove | null;
  /** Variation moves left out after a move of theirs that could not be played. */
  dropped: number;
  /** The text is too long to be read as a game; nothing was read. */
  tooLarge: boolean;
}

const RESULT = /^(1-0|0-1|1\/2-1\/2|\*)$/;

/**
 * The move tokens of the first game's main line, as written: tags, comments, variations,
 * glyphs, move numbers and the result left out. The PGN reader rewrites tokens it cannot
 * read ("Fxh7" comes out as "xh7"), so the message quotes the text itself.
 */
export function writtenMoves(text: string): string[] {
  const body = repairTagLines(text)
    .replace(/^\uFEFF/, '')
    .split(/\r?\n/)
    .filter((line) => !/^\s*\[.*\]\s*$/.test(line) && !line.startsWith('%'))
    .join('\n');
  const tokens: string[] = [];
  let depth = 0;
  for (let i = 0; i < body.length;) {
    const c = body[i];
    if (c === '{') {
      const end = body.indexOf('}', i);
      i = end < 0 ? body.length : end + 1;
    } else if (c === ';') {
      const end = body.indexOf('\n', i);
      i = end < 0 ? body.length : end + 1;
    } else if (c === '(') {
      depth++;
      i++;
    } else if (c === ')') {
      depth = Math.max(0, depth - 1);
      i++;
    } else if (/\s/.test(c)) {
      i++;
    } else {
      let j = i;
      while (j < body.length && !/[\s{}();]/.test(body[j])) j++;
      const word = body.slice(i, j).replace(/^\d+\.+/, '');
      i = j;
      if (depth > 0 || word === '' || word.startsWith('$') || /^\d+\.*$/.test(word)) continue;
      if (RESULT.test(word)) break;
      tokens.push(word);
    }
  }
  return tokens;
}

/** Reads a PGN text into a fresh tree at its start, as far as its moves can be played. */
export function readGameText(text: string): GameText {
  const tree = new MoveTree();
  const { moves, written, dropped, tooLarge } = tree.readPgn(text);
  tree.goToStart();
  let stopped: StoppedMove | null = null;
  if (written > moves) {
    const words = writtenMoves(text);
    const [, turn = 'w', , , , full = '1'] = tree.root.fen.split(/\s+/);
    const index = moves + (turn === 'b' ? 1 : 0);
    stopped = {
      moveNumber: (Number.parseInt(full, 10) || 1) + Math.floor(index / 2),
      text: words[moves] ?? '?',
    };
  }
  return { tree, moves, stopped, dropped, tooLarge };
}

/** The sentence for a game cut short: "Coup 3 illisible (Fxh7) : la partie s'arrête là." */
export function stoppedText(stop: StoppedMove): string {
  return `Coup ${stop.moveNumber} illisible (${stop.text}) : la partie s'arrête là.`;
}

/** A FEN line on its own (a position pasted to study), or null. */
export function pastedFen(text: string): string | null {
  const line = text.trim();
  if (line.includes('\n') || !/^[1-8pnbrqkPNBRQK/]+\s+[wb]\b/.test(line)) return null;
  return lenientPosition(line) ? line : null;
}
