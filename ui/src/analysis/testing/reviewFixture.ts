// Tests only: reviews whose entries carry the real positions of a game, with chosen verdicts.
import type { Classification } from '../../chess/classify';
import { emptySummary, type GameReview, type ReviewPly } from '../../chess/review';
import { MoveTree } from '../../chess/tree';

/** A 30-ply game (15 moves each). */
export const GAME_30 =
  '[White "Ana"]\n[Black "Bo"]\n[Result "1-0"]\n\n' +
  '1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O ' +
  '9. h3 Nb8 10. d4 Nbd7 11. c4 c6 12. cxb5 axb5 13. Nc3 Bb7 14. Bg5 b4 15. Nb1 h6 1-0';

export function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/** A review of `pgn`'s main line; `verdicts` gives the classification of chosen plies. */
export function reviewOf(
  pgn: string,
  verdicts: Record<number, Classification> = {},
  names = { white: 'Ana', black: 'Bo' },
): GameReview {
  const tree = new MoveTree();
  tree.loadPgnMoves(pgn);
  const plies = tree.getMainlineNodes().map((n): ReviewPly => {
    const fenBefore = tree.getNode(n.parentId!)!.fen;
    const classification = verdicts[n.ply] ?? 'good';
    const quiet = classification === 'good' || classification === 'best';
    // A mistake had a better move: any other legal one will do.
    const bestUci = quiet ? n.uci! : alternative(fenBefore, n.uci!);
    return {
      ply: n.ply,
      mover: n.ply % 2 ? 'white' : 'black',
      san: n.san!,
      uci: n.uci!,
      fenBefore,
      fenAfter: n.fen,
      evalCpWhite: 20 * n.ply,
      mateWhite: null,
      winPercentWhite: 50 + n.ply,
      accuracy: quiet ? 90 : 30,
      classification,
      bestSan: n.san!,
      bestUci,
      playedText: `Coup joué ${n.ply}`,
      bestText: `Meilleur coup ${n.ply}`,
      commentFr: `Commentaire ${n.ply}`,
    };
  });
  return {
    headers: names,
    opening: { eco: 'C60', name: 'Partie Espagnole (Ruy Lopez)' },
    whiteSummary: {
      ...emptySummary(),
      accuracy: 91.5,
      best: 3,
      good: 10,
      inaccuracy: 1,
      mistake: 1,
    },
    blackSummary: { ...emptySummary(), accuracy: 88.2, best: 2, good: 11, mistake: 1, blunder: 1 },
    plies,
  };
}

/** Another legal move from the same position (for "the better move"). */
function alternative(fen: string, played: string): string {
  const tree = new MoveTree(fen);
  for (const [from, tos] of tree.getLegalDests()) {
    for (const to of tos) {
      const uci = `${from}${to}`;
      if (uci !== played && tree.playUci(uci)) return uci;
    }
  }
  return played;
}
