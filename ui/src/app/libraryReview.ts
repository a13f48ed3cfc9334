// How the diagnosis reviews a library game: as "Lancer le bilan de la partie" does (the same
// text, the local engine on the desktop and the companion server in web mode, the budget of
// the settings), and how its failures read.
import { readGameText } from '../chess/gameText';
import type { GameReview, ReviewBudget } from '../chess/review';
import { requestReview } from './requestReview';
import { reviewText } from '../analysis/pgnInput';
import { SERVER_UNREACHABLE } from '../diagnosis/diagnosisController';
import { STOCKFISH_DOWN } from '../diagnosis/libraryDiagnosisController';
import { failureText } from '../common/failureText';

export interface LibraryReviewOptions {
  serverBase(): string;
  budget(): ReviewBudget;
  desktop: boolean;
  review?: typeof requestReview;
}

export function libraryReviewer(opts: LibraryReviewOptions) {
  const review = opts.review ?? requestReview;
  return {
    /** Null for a game without a move that can be played. */
    reviewGame: async (pgn: string): Promise<GameReview | null> => {
      const { tree, moves, stopped } = readGameText(pgn);
      if (moves === 0) return null;
      return review(opts.serverBase(), reviewText(pgn, tree, stopped !== null), {
        budget: opts.budget(),
      });
    },
    /**
     * The desktop reviews with its own engine (the server only stands in for it): its failure
     * is the engine's. In web mode the server's words, or the app's network message.
     */
    failureText: (e: unknown): string =>
      opts.desktop
        ? STOCKFISH_DOWN
        : failureText(e, SERVER_UNREACHABLE) || 'Échec du diagnostic multi-parties.',
  };
}
