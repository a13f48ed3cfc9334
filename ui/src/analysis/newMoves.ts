// Where the player leaves their own games: the first move of each line that no library game
// played from its position. Asked of the explorer once its index is ready.
import { useEffect, useRef, useState } from 'preact/hooks';
import type { MoveNode, MoveTree } from '../chess/tree';
import type { ExplorerSource } from './ExplorerTab';

const NONE: ReadonlySet<string> = new Set();

/** The questions for the explorer: each move from its position, then whether the root was reached. */
function questions(tree: MoveTree): { nodes: MoveNode[]; pairs: [string, string][] } {
  const nodes = [...tree.nodes.values()].filter((n) => n.parentId !== null && n.uci);
  const pairs = nodes.map((n): [string, string] => [tree.getNode(n.parentId!)!.fen, n.uci!]);
  pairs.push([tree.root.fen, '']);
  return { nodes, pairs };
}

/** Ids of the tree's moves that start a line unknown to the library. */
export function firstNewMoves(
  tree: MoveTree,
  played: (asked: [string, string][]) => boolean[],
): ReadonlySet<string> {
  const { nodes, pairs } = questions(tree);
  const answers = played(pairs);
  const rootReached = answers[nodes.length];
  const known = new Map(nodes.map((n, i) => [n.id, answers[i]]));
  const out = new Set<string>();
  nodes.forEach((n, i) => {
    if (answers[i]) return;
    // Only where the line leaves the library: its previous move was a library move, or it is a
    // first move from a position the library's games start from (an empty library leaves none).
    if (n.parentId === tree.root.id ? rootReached : known.get(n.parentId!)) out.add(n.id);
  });
  return out;
}

export function useNewMoves(
  tree: MoveTree,
  version: number,
  explorer: ExplorerSource | undefined,
): ReadonlySet<string> {
  const [fresh, setFresh] = useState(NONE);
  const asked = useRef(0);
  const ready = !!explorer && explorer.ready.value && !explorer.building.value;
  const indexVersion = explorer?.version.value;
  // Nodes are only ever added: their count tells a change of shape.
  const size = tree.nodes.size;
  useEffect(() => {
    const n = ++asked.current;
    if (!ready || !explorer) {
      setFresh(NONE);
      return;
    }
    const { pairs } = questions(tree);
    void explorer.played(pairs).then((answers) => {
      if (n !== asked.current) return;
      const byPair = new Map(pairs.map((pair, i) => [pair.join(' '), answers[i]]));
      setFresh(firstNewMoves(tree, (asks) => asks.map((a) => byPair.get(a.join(' ')) ?? false)));
    });
  }, [tree, size, ready, indexVersion, explorer]);
  void version;
  return fresh;
}
