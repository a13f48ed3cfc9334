// The annotator's edits of a move tree: comment, mark, promote a variation, delete a line.
import { cleanCommentText } from './pgnComments';
import { withMoveMark } from './pgnNags';
import type { MoveNode, MoveTree } from './tree';

const COMMAND = /\[%[^\]]*\]/g;

/** The comment text of a move as the player edits it: commands left out. */
export function editableComment(node: MoveNode): string {
  return (node.comments ?? [])
    .map((c) => c.replace(COMMAND, ' ').replace(/\s+/g, ' ').trim())
    .filter(Boolean)
    .join(' ');
}

/** Sets the text of a move's comment; the clocks, arrows and evaluations it held stay. */
export function setComment(tree: MoveTree, id: string, text: string): boolean {
  const node = tree.getNode(id);
  if (!node) return false;
  const commands = (node.comments ?? []).flatMap((c) => c.match(COMMAND) ?? []);
  const comment = [...commands, cleanCommentText(text)].filter(Boolean).join(' ');
  if (comment) node.comments = [comment];
  else delete node.comments;
  tree.revision++;
  return true;
}

/** Sets (or with null clears) the move mark of a move; positional marks stay. */
export function setMark(tree: MoveTree, id: string, nag: number | null): boolean {
  const node = tree.getNode(id);
  if (!node || node.parentId === null) return false;
  const nags = withMoveMark(node.nags, nag);
  if (nags.length > 0) node.nags = nags;
  else delete node.nags;
  tree.revision++;
  return true;
}

/**
 * Makes the variation holding a move the main continuation where it branches off (used again,
 * it climbs to the main line). False when the move is on the main line already.
 */
export function promoteVariation(tree: MoveTree, id: string): boolean {
  for (let node = tree.getNode(id); node?.parentId; node = tree.getNode(node.parentId)) {
    const parent = tree.getNode(node.parentId)!;
    const index = parent.children.indexOf(node.id);
    if (index > 0) {
      parent.children.splice(index, 1);
      parent.children.unshift(node.id);
      tree.revision++;
      return true;
    }
  }
  return false;
}

/** Deletes a move with everything after it; the current move moves back out of what went. */
export function deleteFrom(tree: MoveTree, id: string): boolean {
  const node = tree.getNode(id);
  if (!node || node.parentId === null) return false;
  const parent = tree.getNode(node.parentId)!;
  parent.children = parent.children.filter((c) => c !== id);
  const stack = [id];
  while (stack.length > 0) {
    const gone = stack.pop()!;
    if (gone === tree.currentId) tree.currentId = parent.id;
    stack.push(...tree.getNode(gone)!.children);
    tree.nodes.delete(gone);
  }
  tree.revision++;
  return true;
}
