// The diagnosis of the player's own library games: each chosen game reviewed as the analysis
// board reviews it (unless a review of it is kept), then the same figures as the Chess.com
// diagnosis. Reviews are kept game by game, so a stop or a failure loses none of them.
import { batch, signal } from '@preact/signals';
import { diagnosisFigures, type JudgedGame } from '../chess/diagnosisFigures';
import { judgedMoves } from '../chess/judgedReview';
import { moveClocks } from '../chess/moveClocks';
import { lookupOpening } from '../chess/openings';
import type { GameReview } from '../chess/review';
import { MoveTree } from '../chess/tree';
import type { SavedGame } from '../savedGames/library';
import { loadLastLibraryScan, saveLastLibraryScan, type LibraryScan } from './lastLibraryScan';
import {
  chooseGames,
  judgedGame,
  LIBRARY_DEFAULT_COUNT,
  type DiagnosableGame,
  type SourceFilter,
} from './libraryGames';
import { storedReview, storeReview, type StoredReview } from './libraryReviews';

export const STOCKFISH_DOWN =
  "Stockfish ne répond pas : relance le diagnostic pour reprendre là où il s'est arrêté.";
export const NO_GAMES =
  'Aucune partie terminée de cette source dans ta bibliothèque (il faut savoir quel camp tu jouais).';

export interface LibraryDiagnosisDeps {
  games(): readonly SavedGame[];
  saveGames(records: SavedGame[]): void;
  /** Reviews a game as the analysis board does; null for a game that cannot be replayed. */
  reviewGame(pgn: string): Promise<GameReview | null>;
  /** A review's failure as the player reads it. */
  failureText(e: unknown): string;
}

export interface LibraryProgress {
  done: number;
  total: number;
}

function openingOfText(pgn: string) {
  const tree = new MoveTree();
  tree.loadPgnMoves(pgn);
  return lookupOpening(tree.getMainlineNodes().map((n) => n.san!));
}

export class LibraryDiagnosisController {
  readonly source = signal<SourceFilter>('all');
  readonly gameCount = signal(LIBRARY_DEFAULT_COUNT);
  readonly running = signal(false);
  readonly stopping = signal(false);
  readonly progress = signal<LibraryProgress | null>(null);
  readonly error = signal<string | null>(null);
  readonly scan = signal<LibraryScan | null>(loadLastLibraryScan());

  private alive = true;

  constructor(private readonly deps: LibraryDiagnosisDeps) {}

  /** "Arrêter": the game under review is finished, then the cards show the games done. */
  stop = (): void => {
    if (this.running.peek()) this.stopping.value = true;
  };

  /** "Lancer le Diagnostic"; `again` ("Tout revoir") reviews even the games already reviewed. */
  run = async (again = false): Promise<void> => {
    if (this.running.peek()) return;
    const games = chooseGames(this.deps.games(), this.source.peek(), this.gameCount.peek());
    if (games.length === 0) {
      this.error.value = NO_GAMES;
      return;
    }
    batch(() => {
      this.running.value = true;
      this.stopping.value = false;
      this.error.value = null;
      this.progress.value = { done: 0, total: games.length };
    });
    const judged: JudgedGame[] = [];
    const ids: string[] = [];
    let unreadable = 0;
    try {
      for (const [k, g] of games.entries()) {
        if (this.stopping.peek()) break;
        const game = await this.judge(g, again);
        if (game) {
          judged.push(game);
          ids.push(g.id);
        } else unreadable += 1;
        if (this.alive) this.progress.value = { done: k + 1, total: games.length };
      }
      const scan: LibraryScan = { ...diagnosisFigures(judged), unreadable, gameIds: ids };
      saveLastLibraryScan(scan);
      if (this.alive) this.scan.value = scan;
    } catch (e) {
      if (this.alive) this.error.value = this.deps.failureText(e);
    } finally {
      if (this.alive)
        batch(() => {
          this.running.value = false;
          this.stopping.value = false;
          this.progress.value = null;
        });
    }
  };

  /** A game's judged moves: kept, else read from a new review; null when it cannot be replayed. */
  private async judge(g: DiagnosableGame, again: boolean): Promise<JudgedGame | null> {
    if (!again) {
      const kept = storedReview(g.id, g.playerColor);
      if (kept) return judgedGame(g, kept.moves, kept.opening);
      // Reviewed on the analysis board: its accuracy stands for its moves.
      if (g.accuracy) return judgedGame(g, null, openingOfText(g.pgn));
    }
    const review = await this.deps.reviewGame(g.pgn);
    if (!review || review.plies.length === 0) return null;
    const kept: StoredReview = {
      opening: review.opening,
      moves: judgedMoves(review, g.playerColor, moveClocks(g.pgn)),
    };
    storeReview(g.id, g.playerColor, kept);
    this.saveAccuracies(g.id, review);
    return judgedGame(g, kept.moves, kept.opening);
  }

  private saveAccuracies(id: string, review: GameReview): void {
    // The record as stored now: it may have changed (or gone) while the review ran.
    const current = this.deps.games().find((r) => r.id === id);
    if (!current) return;
    const openingName = current.openingName || review.opening?.name;
    this.deps.saveGames([
      {
        ...current,
        accuracy: { white: review.whiteSummary.accuracy, black: review.blackSummary.accuracy },
        ...(openingName ? { openingName } : {}),
      },
    ]);
  }

  dispose(): void {
    this.alive = false;
    this.stopping.value = true;
  }
}
