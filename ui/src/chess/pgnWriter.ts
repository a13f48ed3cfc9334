import { START_FEN } from './position';

/** The part of a tree node the PGN writer reads. */
export interface PgnWritableNode {
  ply: number;
  san: string | null;
  children: string[];
}

function token(node: PgnWritableNode, forced: boolean): string {
  const n = Math.ceil(node.ply / 2);
  if (node.ply % 2 === 1) return `${n}. ${node.san}`;
  return forced ? `${n}... ${node.san}` : `${node.san}`;
}

/**
 * Movetext of the moves following `parentId`: main move, its variations in parentheses, then
 * the rest of the main line (numbered again after a variation interrupted it).
 */
function line(nodes: Map<string, PgnWritableNode>, parentId: string, forced: boolean): string {
  const parts: string[] = [];
  let id = parentId;
  let force = forced;
  // Walk the main line iteratively so long games do not deepen the stack.
  for (;;) {
    const parent = nodes.get(id)!;
    if (parent.children.length === 0) break;
    const main = nodes.get(parent.children[0])!;
    let text = token(main, force);
    for (const vid of parent.children.slice(1)) {
      const rest = line(nodes, vid, false);
      text += ` (${token(nodes.get(vid)!, true)}${rest ? ` ${rest}` : ''})`;
    }
    parts.push(text);
    force = parent.children.length > 1;
    id = parent.children[0];
  }
  return parts.join(' ');
}

/** PGN text of a tree: optional set-up tags, numbered movetext with variations, result "*". */
export function writePgn(
  nodes: Map<string, PgnWritableNode>,
  rootId: string,
  rootFen: string,
): string {
  const root = nodes.get(rootId)!;
  if (root.children.length === 0) return '*';
  const tags = rootFen === START_FEN ? '' : `[SetUp "1"]\n[FEN "${rootFen}"]\n\n`;
  return `${tags}${line(nodes, rootId, true)} *`.trim();
}
