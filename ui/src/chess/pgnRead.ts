// The first game of a PGN text read into a move tree with everything its annotator wrote:
// variations at any depth, comments, marks and tags. A move that cannot be played cuts its
// own line only; the rest of the game stays.
import type { Chess } from 'chessops/chess';
import { PgnParser, type Game, type Node, type PgnNodeData } from 'chessops/pgn';
import { parseSan } from 'chessops/san';
import { makeUci } from 'chessops/util';
import { fenOf, sanAndPlay } from './moveSan';
import { lenientPosition } from './position';
import { repairTagLines } from './pgnTags';
import type { MoveNode, MoveTree } from './tree';

/** The largest text read as one game: a 1 MB study with room to spare. */
export const MAX_PGN_CHARS = 2 * 1024 * 1024;

export const TOO_LARGE_PGN =
  'Fichier trop volumineux : une partie de plus de 2 Mo ne peut pas être ouverte.';

export interface PgnReadResult {
  /** Main-line moves played. */
  moves: number;
  /** Main-line moves in the text, played or not. */
  written: number;
  /** Moves of variations left out because a move before them in their line could not be played. */
  dropped: number;
  /** The text is longer than a game can be; nothing was read. */
  tooLarge: boolean;
}

/** The sentence for variation moves left out, or null when none was. */
export function droppedText(dropped: number): string | null {
  return dropped > 0 ? `${dropped} coup(s) illisible(s) ignoré(s) dans les variantes.` : null;
}

/** The first game of the text, tags as written (no tag added), or undefined. */
export function firstGame(text: string): Game<PgnNodeData> | undefined {
  let first: Game<PgnNodeData> | undefined;
  // Cost per character, move and comment; far above any game of MAX_PGN_CHARS.
  const parser = new PgnParser(
    (game) => {
      first ??= game;
    },
    () => new Map(),
    64 * MAX_PGN_CHARS,
  );
  parser.parse(repairTagLines(text));
  return first;
}

function movesIn(node: Node<PgnNodeData>): number {
  let count = 0;
  const stack = [node];
  while (stack.length > 0) {
    const n = stack.pop()!;
    count += n.children.length;
    stack.push(...n.children);
  }
  return count;
}

/** The moves of a line from `node` on along first children, `node` included. */
function lineLength(node: Node<PgnNodeData>): number {
  let count = 1;
  for (let n = node; n.children.length > 0; n = n.children[0]) count++;
  return count;
}

function annotate(node: MoveNode, data: PgnNodeData): void {
  if (data.startingComments?.length) {
    node.startComments = [...(node.startComments ?? []), ...data.startingComments];
  }
  if (data.nags?.length) node.nags = [...(node.nags ?? []), ...data.nags];
  if (data.comments?.length) node.comments = [...(node.comments ?? []), ...data.comments];
}

/**
 * A new child of `parent` for the move; `pos` is the parent's and is played. A variation
 * repeating a move already there stays a line of its own, as written.
 */
function child(tree: MoveTree, parent: MoveNode, pos: Chess, san: string): MoveNode | null {
  const move = parseSan(pos, san);
  if (!move || !('from' in move)) return null;
  const uci = makeUci(move);
  const text = sanAndPlay(pos, move);
  const node: MoveNode = {
    id: `n${tree.nextSeq++}`,
    parentId: parent.id,
    ply: parent.ply + 1,
    san: text,
    uci,
    fen: fenOf(pos),
    isCapture: text.includes('x'),
    isCheck: text.includes('+') || text.includes('#'),
    isCastle: text.startsWith('O-O'),
    children: [],
  };
  tree.nodes.set(node.id, node);
  parent.children.push(node.id);
  return node;
}

interface Frame {
  from: Node<PgnNodeData>;
  at: MoveNode;
  pos: Chess;
  main: boolean;
}

/**
 * Reads the first game of `text` into `tree` from its current node, which ends on the last
 * main-line move played. Tags and the starting position are taken only by an empty tree.
 */
export function readPgnInto(tree: MoveTree, text: string): PgnReadResult {
  const result: PgnReadResult = { moves: 0, written: 0, dropped: 0, tooLarge: false };
  if (text.length > MAX_PGN_CHARS) return { ...result, tooLarge: true };
  const game = firstGame(text);
  if (!game) return result;
  for (let n = game.moves; n.children.length > 0; n = n.children[0]) result.written++;
  const fresh = tree.root.children.length === 0 && tree.currentId === tree.rootId;
  if (fresh) {
    tree.tags = [...game.headers];
    const fen = game.headers.get('FEN');
    if (fen !== undefined && lenientPosition(fen)) tree.resetStart(fen);
  }
  const start = tree.current;
  if (game.comments?.length) start.comments = [...(start.comments ?? []), ...game.comments];
  let last = start;
  const stack: Frame[] = [{ from: game.moves, at: start, pos: tree.positionOf(start), main: true }];
  while (stack.length > 0) {
    const frame = stack.pop()!;
    const { pos, main } = frame;
    let { from, at } = frame;
    // Along the line in place; each alternative becomes a frame of its own, on its own copy.
    for (let kids = from.children; kids.length > 0; kids = from.children) {
      const copies: Chess[] = [];
      for (let i = 1; i < kids.length; i++) copies.push(pos.clone());
      const head = child(tree, at, pos, kids[0].data.san);
      if (!head) {
        // The line stops here; its alternatives belong to what was cut. Main-line moves are
        // told apart, as where the game stopped.
        result.dropped += movesIn(from) - (main ? lineLength(kids[0]) : 0);
        break;
      }
      annotate(head, kids[0].data);
      if (main) {
        result.moves++;
        last = head;
      }
      for (let i = 1; i < kids.length; i++) {
        const alt = kids[i];
        const node = child(tree, at, copies[i - 1], alt.data.san);
        if (!node) {
          result.dropped += movesIn(alt) + 1;
          continue;
        }
        annotate(node, alt.data);
        stack.push({ from: alt, at: node, pos: copies[i - 1], main: false });
      }
      from = kids[0];
      at = head;
    }
  }
  tree.currentId = last.id;
  return result;
}
