import { computed, signal } from '@preact/signals';
import type { PositionAnalysis } from '../chess/engine';
import { parsePgnHeaders } from '../chess/pgn';
import type { GameReview, ReviewPly } from '../chess/review';
import { MoveTree, type MoveNode } from '../chess/tree';
import { NEUTRAL_EVAL, type EvalTriple } from '../board/evalValue';
import { playedAtText, type SavedGame } from '../library/library';

export const UNREADABLE_PGN = 'Fichier illisible : aucun coup valide trouvé.';

export interface AnalysisDeps {
  serverUrl: () => string;
  requestReview: (base: string, pgn: string) => Promise<GameReview>;
  /** The library as it stands (for finding an already imported file). */
  library: () => readonly SavedGame[];
  saveGames: (records: SavedGame[]) => void;
  now: () => number;
}

/** The review entry of a node: same ply, same position (a variation at that depth has none). */
export function matchReviewEntry(review: GameReview | null, node: MoveNode): ReviewPly | null {
  if (!review || node.ply <= 0) return null;
  const entry = review.plies[node.ply - 1];
  return entry && entry.fenAfter === node.fen ? entry : null;
}

/** Record for a PGN file opened from disk. */
export function importedRecord(pgn: string, now: number): SavedGame {
  const headers = parsePgnHeaders(pgn);
  return {
    id: `import_${now}`,
    timestamp: now,
    playedAt: playedAtText(now),
    mode: 'imported',
    whiteName: headers.white,
    blackName: headers.black,
    resultLabel: headers.result ?? 'Importée',
    pgn,
  };
}

/**
 * The analysis board's state: its tree (changed in place, so `version` is bumped after
 * each change), the review of the loaded game, the live engine result and the value the
 * evaluation bar last showed.
 */
export class AnalysisController {
  readonly tree = signal(new MoveTree());
  readonly version = signal(0);
  readonly review = signal<GameReview | null>(null);
  readonly loading = signal(false);
  readonly error = signal<string | null>(null);
  readonly previewing = signal(false);
  readonly practiceText = signal<string | null>(null);
  readonly pastedPgn = signal('');
  readonly live = signal<PositionAnalysis | null>(null);
  readonly remembered = signal<EvalTriple>(NEUTRAL_EVAL);

  readonly current = computed(() => {
    void this.version.value;
    return this.tree.value.current;
  });

  readonly matchedEntry = computed(() => matchReviewEntry(this.review.value, this.current.value));

  constructor(private readonly deps: AnalysisDeps) {}

  private touch(): void {
    this.version.value += 1;
  }

  /** A board move; null (and nothing changes) when it is illegal. */
  playUci(uci: string): MoveNode | null {
    const node = this.tree.value.playUci(uci);
    if (node) this.touch();
    return node;
  }

  goToStart(): void {
    this.tree.value.goToStart();
    this.touch();
  }
  goBack(): void {
    this.tree.value.goBack();
    this.touch();
  }
  goForward(): void {
    this.tree.value.goForward();
    this.touch();
  }
  goToEnd(): void {
    this.tree.value.goToEnd();
    this.touch();
  }
  selectNode(id: string): void {
    if (this.tree.value.selectNode(id)) this.touch();
  }

  /** "Recommencer": a fresh board; orientation and coach stay as they are. */
  restart(): void {
    this.replaceTree(new MoveTree());
    this.error.value = null;
  }

  /**
   * Loads a game and starts its review. Returns the number of moves loaded; the caller
   * switches screens. A review that ends after the tree was replaced changes nothing.
   */
  load(pgn: string, saved?: SavedGame): number {
    const tree = new MoveTree();
    const moves = tree.loadPgnMoves(pgn);
    tree.goToStart();
    this.replaceTree(tree);
    this.error.value = moves === 0 ? UNREADABLE_PGN : null;
    if (moves > 0) {
      this.loading.value = true;
      void this.runReview(tree, pgn, saved);
    }
    return moves;
  }

  /** A PGN file chosen by the user: stored in the library when it holds a move, then loaded. */
  async readPgnFile(file: {
    text(): Promise<string>;
  }): Promise<{ pgn: string; record: SavedGame }> {
    const pgn = await file.text();
    const known = this.deps.library().find((g) => g.pgn === pgn);
    const record = known ?? importedRecord(pgn, this.deps.now());
    if (new MoveTree().loadPgnMoves(pgn) > 0) this.deps.saveGames([record]);
    return { pgn, record };
  }

  private replaceTree(tree: MoveTree): void {
    this.tree.value = tree;
    this.touch();
    this.remembered.value = NEUTRAL_EVAL;
    this.review.value = null;
    this.practiceText.value = null;
    this.loading.value = false;
    this.previewing.value = false;
  }

  private async runReview(tree: MoveTree, pgn: string, saved?: SavedGame): Promise<void> {
    try {
      const review = await this.deps.requestReview(this.deps.serverUrl(), pgn);
      if (this.tree.value !== tree) return;
      this.review.value = review;
      if (saved) {
        const openingName = saved.openingName || review.opening?.name;
        this.deps.saveGames([
          {
            ...saved,
            accuracy: { white: review.whiteSummary.accuracy, black: review.blackSummary.accuracy },
            ...(openingName ? { openingName } : {}),
          },
        ]);
      }
      tree.goForward();
      this.touch();
    } catch (e) {
      if (this.tree.value !== tree) return;
      const message = e instanceof Error && e.message ? e.message : 'erreur serveur';
      this.error.value = `Bilan impossible : ${message}`;
    } finally {
      if (this.tree.value === tree) this.loading.value = false;
    }
  }
}
