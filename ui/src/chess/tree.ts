import type { Chess } from 'chessops/chess';
import { chessgroundDests } from 'chessops/compat';
import { makeFen } from 'chessops/fen';
import { makeSanAndPlay, parseSan } from 'chessops/san';
import type { SquareName } from 'chessops/types';
import { makeUci, parseUci } from 'chessops/util';
import { lenientPosition, START_FEN, strictPosition } from './position';
import { readPgnInto, type PgnReadResult } from './pgnRead';
import { writePgn } from './pgnWriter';

export interface MoveNode {
  id: string;
  parentId: string | null;
  ply: number;
  san: string | null;
  uci: string | null;
  fen: string;
  isCapture?: boolean;
  isCheck?: boolean;
  isCastle?: boolean;
  children: string[];
  /** Annotation marks as NAG numbers ("!" is 1), in the order written. */
  nags?: number[];
  /** Comments after the move (on the root: the game's own comment), commands kept as written. */
  comments?: string[];
  /** Comments written before the move, at the start of a variation. */
  startComments?: string[];
}

export interface PositionStatus {
  turn: 'white' | 'black';
  isCheck: boolean;
  isCheckmate: boolean;
  isStalemate: boolean;
  isInsufficientMaterial: boolean;
  isGameOver: boolean;
}

/** A trailing run of annotation marks without "+" or "#" is dropped before reading SAN. */
function cleanSan(text: string): string {
  const run = /[+#?!]+$/.exec(text);
  if (!run || /[+#]/.test(run[0])) return text;
  return text.slice(0, run.index);
}

/** A game as a tree of positions; the first child of a node is its main continuation. */
export class MoveTree {
  readonly nodes = new Map<string, MoveNode>();
  readonly rootId = 'root';
  currentId = 'root';
  nextSeq = 1;
  /** The tags of the game read into the tree, in their order ([name, value]). */
  tags: [string, string][] = [];
  /** Bumped by each edit that keeps the tree's size (a comment, a mark, a promotion). */
  revision = 0;
  // The last position built, keyed by node id: replaying a line then parses no FEN at all.
  private cached: { id: string; fen: string; pos: Chess } | undefined;

  constructor(startFen: string = START_FEN) {
    const pos = strictPosition(startFen);
    this.nodes.set('root', {
      id: 'root',
      parentId: null,
      ply: 0,
      san: null,
      uci: null,
      fen: startFen,
      children: [],
    });
    this.cached = { id: 'root', fen: startFen, pos };
  }

  get root(): MoveNode {
    return this.nodes.get(this.rootId)!;
  }

  get current(): MoveNode {
    return this.nodes.get(this.currentId)!;
  }

  getNode(id: string): MoveNode | undefined {
    return this.nodes.get(id);
  }

  selectNode(id: string): boolean {
    if (!this.nodes.has(id)) return false;
    this.currentId = id;
    return true;
  }

  goToStart(): MoveNode {
    this.currentId = this.rootId;
    return this.current;
  }

  goBack(): MoveNode {
    const parent = this.current.parentId;
    if (parent !== null) this.currentId = parent;
    return this.current;
  }

  goForward(childIndex = 0): MoveNode {
    const child = this.current.children[childIndex];
    if (child !== undefined) this.currentId = child;
    return this.current;
  }

  goToEnd(): MoveNode {
    let node = this.current;
    while (node.children.length > 0) node = this.nodes.get(node.children[0])!;
    this.currentId = node.id;
    return node;
  }

  /** Legal destinations of the current position in the board widget's form (both castling forms). */
  getLegalDests(): Map<SquareName, SquareName[]> {
    return chessgroundDests(this.positionOf(this.current));
  }

  getStatus(): PositionStatus {
    const pos = this.positionOf(this.current);
    const ctx = pos.ctx();
    const isCheckmate = pos.isCheckmate(ctx);
    const isStalemate = pos.isStalemate(ctx);
    const isInsufficientMaterial = pos.isInsufficientMaterial();
    return {
      turn: pos.turn,
      isCheck: ctx.checkers.nonEmpty(),
      isCheckmate,
      isStalemate,
      isInsufficientMaterial,
      isGameOver: isCheckmate || isStalemate || isInsufficientMaterial,
    };
  }

  getPathToCurrent(): MoveNode[] {
    const path: MoveNode[] = [];
    for (let node = this.current; node.parentId !== null; node = this.nodes.get(node.parentId)!) {
      path.push(node);
    }
    return path.reverse();
  }

  getMainlineNodes(): MoveNode[] {
    const line: MoveNode[] = [];
    for (let node = this.root; node.children.length > 0;) {
      node = this.nodes.get(node.children[0])!;
      line.push(node);
    }
    return line;
  }

  /** Forgets every move after the current node (a take-back in a game). */
  dropAfterCurrent(): void {
    const stack = [...this.current.children];
    this.current.children = [];
    while (stack.length > 0) {
      const id = stack.pop()!;
      stack.push(...this.nodes.get(id)!.children);
      this.nodes.delete(id);
    }
  }

  playUci(uci: string): MoveNode | null {
    const move = parseUci(uci);
    if (!move) return null;
    const parent = this.current;
    const pos = this.positionOf(parent);
    if (!pos.isLegal(move)) return null;
    const text = makeUci(move);
    const existing = parent.children.find((id) => this.nodes.get(id)!.uci === text);
    if (existing !== undefined) {
      this.currentId = existing;
      return this.current;
    }
    const next = pos; // already a copy
    const san = makeSanAndPlay(next, move);
    const node: MoveNode = {
      id: `n${this.nextSeq++}`,
      parentId: parent.id,
      ply: parent.ply + 1,
      san,
      uci: text,
      fen: makeFen(next.toSetup()),
      isCapture: san.includes('x'),
      isCheck: next.isCheck(),
      isCastle: san.startsWith('O-O'),
      children: [],
    };
    this.nodes.set(node.id, node);
    parent.children.push(node.id);
    this.currentId = node.id;
    this.cached = { id: node.id, fen: node.fen, pos: next };
    return node;
  }

  playSan(san: string): MoveNode | null {
    const pos = this.positionOf(this.current);
    const trimmed = san.trim();
    const move = parseSan(pos, cleanSan(trimmed)) ?? parseSan(pos, trimmed);
    if (!move) return null;
    return this.playUci(makeUci(move));
  }

  /** Reads the first game from the current node; returns the number of main-line moves played. */
  loadPgnMoves(pgn: string): number {
    return this.readPgn(pgn).moves;
  }

  /** Reads the first game from the current node, with its variations, comments and marks. */
  readPgn(pgn: string): PgnReadResult {
    return readPgnInto(this, pgn);
  }

  /** Starts an empty tree from another playable position. */
  resetStart(fen: string): void {
    if (this.root.children.length > 0) return;
    const pos = lenientPosition(fen);
    if (!pos) return;
    this.root.fen = fen;
    this.cached = { id: this.rootId, fen, pos };
  }

  toPgn(): string {
    return writePgn(this.nodes, this.rootId, this.root.fen, this.tags);
  }

  /** The main line alone, numbered, with its set-up tags: no other tag, comment or mark. */
  mainLinePgn(): string {
    return writePgn(this.nodes, this.rootId, this.root.fen, [], true);
  }

  /** A fresh copy of a node's position (the node's FEN is always playable). */
  positionOf(node: MoveNode): Chess {
    const c = this.cached;
    if (c && c.id === node.id && c.fen === node.fen) return c.pos.clone();
    const pos = strictPosition(node.fen);
    this.cached = { id: node.id, fen: node.fen, pos };
    return pos.clone();
  }
}
