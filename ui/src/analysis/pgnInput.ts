// PGN text as it arrives from a file, a paste or the library: what counts as text, and the
// form of a very long text that the companion server still accepts for a review.
import type { MoveTree } from '../chess/tree';

export const NOT_TEXT = "Fichier illisible : ce fichier n'est pas un texte PGN.";
export const READ_FAILED = 'Fichier illisible : impossible de lire ce fichier.';

/** The companion server reviews texts of at most this many characters. */
export const SERVER_PGN_LIMIT = 50000;

/**
 * Whether a file's decoded contents can be PGN text at all (not an image, an archive...):
 * control characters other than tab, line feed, vertical tab, form feed and carriage return
 * never occur in text files, and binary files are full of them.
 */
export function looksLikeText(text: string): boolean {
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c < 0x20 && (c < 0x09 || c > 0x0d)) return false;
  }
  return true;
}

/**
 * The text a review is asked for. Up to the server's limit, the text as received; above it
 * (a long file of many games, or heavy comments), or when the text goes on past a move that
 * cannot be played (`cut`), the first game's tags followed by the main line that was loaded,
 * which is all a review reads, so the server can still review it.
 */
export function reviewText(pgn: string, tree: MoveTree, cut = false): string {
  if (!cut && pgn.length <= SERVER_PGN_LIMIT) return pgn;
  const tags: string[] = [];
  for (const line of pgn.replace(/^\uFEFF/, '').split(/\r?\n/)) {
    const t = line.trim();
    if (t === '' && tags.length === 0) continue;
    if (!/^\[[A-Za-z0-9_]+\s+"[^"]*"\]$/.test(t)) break;
    // The tree writes its own starting position tags.
    if (!/^\[(FEN|SetUp)\s/i.test(t)) tags.push(t);
  }
  const moves = tree.mainLinePgn();
  const head = tags.slice(0, 40).join('\n');
  if (!head) return moves;
  return moves.startsWith('[') ? `${head}\n${moves}` : `${head}\n\n${moves}`;
}
