import { START_FEN } from './position';

/** The part of a tree node the PGN writer reads. */
export interface PgnWritableNode {
  ply: number;
  san: string | null;
  children: string[];
  nags?: number[];
  comments?: string[];
  startComments?: string[];
}

/** Where a game's numbering starts: the starting position's full-move number and side. */
export interface Numbering {
  fullMove: number;
  blackFirst: boolean;
}

export function numberingOf(fen: string): Numbering {
  const [, turn = 'w', , , , full = '1'] = fen.trim().split(/\s+/);
  const fullMove = Number.parseInt(full, 10);
  return { fullMove: fullMove > 0 ? fullMove : 1, blackFirst: turn === 'b' };
}

/** The move number of a ply counted from the start, and whether White plays it. */
export function moveNumber(ply: number, numbering: Numbering): { n: number; white: boolean } {
  const half = ply - 1 + (numbering.blackFirst ? 1 : 0);
  return { n: numbering.fullMove + Math.floor(half / 2), white: half % 2 === 0 };
}

const comment = (text: string): string => `{ ${text.replace(/\}/g, ')')} }`;

interface Writer {
  nodes: Map<string, PgnWritableNode>;
  numbering: Numbering;
  /** Main line only, without comments or marks. */
  bare: boolean;
}

/** One move with what is written around it; true in the second place when it ends on a comment. */
function move(w: Writer, node: PgnWritableNode, forced: boolean): [string, boolean] {
  const parts: string[] = [];
  if (w.bare) {
    const { n, white } = moveNumber(node.ply, w.numbering);
    if (white) parts.push(`${n}.`);
    else if (forced) parts.push(`${n}...`);
    parts.push(node.san ?? '');
    return [parts.join(' '), false];
  }
  for (const c of node.startComments ?? []) parts.push(comment(c));
  const { n, white } = moveNumber(node.ply, w.numbering);
  if (white) parts.push(`${n}.`);
  else if (forced || parts.length > 0) parts.push(`${n}...`);
  parts.push(node.san ?? '');
  for (const nag of node.nags ?? []) parts.push(`$${nag}`);
  for (const c of node.comments ?? []) parts.push(comment(c));
  return [parts.join(' '), (node.comments?.length ?? 0) > 0];
}

/**
 * Movetext of the moves following `parentId`: main move, its variations in parentheses, then
 * the rest of the main line (numbered again after a variation or a comment interrupted it).
 */
function line(w: Writer, parentId: string, forced: boolean): string {
  const parts: string[] = [];
  let id = parentId;
  let force = forced;
  // Walk the main line iteratively so long games do not deepen the stack.
  for (;;) {
    const parent = w.nodes.get(id)!;
    if (parent.children.length === 0) break;
    const [text, commented] = move(w, w.nodes.get(parent.children[0])!, force);
    parts.push(text);
    for (const vid of w.bare ? [] : parent.children.slice(1)) {
      const [first] = move(w, w.nodes.get(vid)!, true);
      const rest = line(w, vid, (w.nodes.get(vid)!.comments?.length ?? 0) > 0);
      parts.push(`(${first}${rest ? ` ${rest}` : ''})`);
    }
    force = (!w.bare && parent.children.length > 1) || commented;
    id = parent.children[0];
  }
  return parts.join(' ');
}

const RESULTS = new Set(['1-0', '0-1', '1/2-1/2']);

const tag = (name: string, value: string): string =>
  `[${name} "${value.replace(/\\/g, '\\\\').replace(/"/g, '\\"')}"]`;

/**
 * PGN text of a tree: the game's tags (set-up tags where the start needs them), its comment,
 * numbered movetext with comments, marks and variations, then the result.
 */
export function writePgn(
  nodes: Map<string, PgnWritableNode>,
  rootId: string,
  rootFen: string,
  tags: readonly (readonly [string, string])[] = [],
  bare = false,
): string {
  const root = nodes.get(rootId)!;
  const setUp = rootFen !== START_FEN;
  const head: string[] = [];
  let wroteFen = false;
  for (const [name, value] of tags) {
    if (name === 'SetUp') continue;
    if (name === 'FEN') {
      if (setUp && !wroteFen) head.push(tag('SetUp', '1'), tag('FEN', rootFen));
      wroteFen = true;
    } else head.push(tag(name, value));
  }
  if (setUp && !wroteFen) head.push(tag('SetUp', '1'), tag('FEN', rootFen));
  const result = tags.find(([name]) => name === 'Result')?.[1] ?? '*';
  const w: Writer = { nodes, numbering: numberingOf(rootFen), bare };
  const body = [
    ...(bare ? [] : (root.comments ?? []).map(comment)),
    line(w, rootId, true),
    RESULTS.has(result) ? result : '*',
  ]
    .filter((part) => part !== '')
    .join(' ');
  return head.length > 0 ? `${head.join('\n')}\n\n${body}` : body;
}
