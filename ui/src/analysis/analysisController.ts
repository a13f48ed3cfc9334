import { batch, computed, signal } from '@preact/signals';
import type { PositionAnalysis } from '../chess/engine';
import type { Notation } from '../chess/notation';
import { parsePgnHeaders } from '../chess/pgn';
import type { GameReview, ReviewBudget, ReviewOptions, ReviewPly } from '../chess/review';
import { MoveTree, type MoveNode } from '../chess/tree';
import { NEUTRAL_EVAL, type EvalTriple } from '../board/evalValue';
import { playedAtText, type SavedGame } from '../library/library';
import { failureText } from '../server/failureText';
import { looksLikeText, NOT_TEXT, READ_FAILED, reviewText } from './pgnInput';
import { nextMistakePly, practiceText, type PracticeEntry } from './reviewRules';

export const UNREADABLE_PGN = 'Fichier illisible : aucun coup valide trouvé.';
const SERVER_UNREACHABLE = 'serveur PawnForge injoignable';

export interface AnalysisDeps {
  serverUrl: () => string;
  requestReview: (base: string, pgn: string, options?: ReviewOptions) => Promise<GameReview>;
  /** "Bilan" setting: the quick pass alone, or the quick pass refined by the deep one. */
  reviewBudget?: () => ReviewBudget;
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

/** What a chosen file gave: its text and library record, or why it cannot be opened. */
export type PgnFileResult = { pgn: string; record: SavedGame } | { error: string };

/** Searches done out of those needed, while a local review runs. */
export interface ReviewCount {
  done: number;
  total: number;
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
  readonly progress = signal<ReviewCount | null>(null);
  /** The deep pass refining a shown review: its searches done out of those needed. */
  readonly deepProgress = signal<ReviewCount | null>(null);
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

  /** The tree has a move, or an exercise waits for one: the full panel is shown. */
  readonly hasMoves = computed(() => {
    void this.version.value;
    return this.tree.value.root.children.length > 0 || this.practiceText.value !== null;
  });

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

  /** Ply n along the main line (as far as it goes). */
  goToPly(n: number): void {
    const tree = this.tree.value;
    tree.goToStart();
    for (let i = 0; i < n; i++) tree.goForward();
    this.touch();
  }

  /** The next inaccuracy, mistake or blunder of the review, wrapping to the first. */
  nextMistake(): void {
    const review = this.review.value;
    if (!review) return;
    const ply = nextMistakePly(review.plies, this.current.value.ply);
    if (ply !== null) this.goToPly(ply);
  }

  /** "Essayer ce coup": back to the position before the matched move, then the better one. */
  tryBetterMove(): void {
    const entry = this.matchedEntry.value;
    if (!entry) return;
    const tree = this.tree.value;
    tree.goBack();
    tree.playUci(entry.bestUci);
    this.touch();
  }

  togglePreview(): void {
    this.previewing.value = !this.previewing.value;
  }

  /** "Recommencer": a fresh board; orientation and coach stay as they are. */
  restart(): void {
    batch(() => {
      this.replaceTree(new MoveTree());
      this.error.value = null;
    });
  }

  /**
   * Loads a game and starts its review. Returns the number of moves loaded; the caller
   * switches screens. A review that ends after the tree was replaced changes nothing.
   */
  load(pgn: string, saved?: SavedGame): number {
    const tree = new MoveTree();
    const moves = tree.loadPgnMoves(pgn);
    tree.goToStart();
    batch(() => {
      this.replaceTree(tree);
      this.error.value = moves === 0 ? UNREADABLE_PGN : null;
      if (moves > 0) this.loading.value = true;
    });
    if (moves > 0) void this.runReview(tree, reviewText(pgn, tree), saved);
    return moves;
  }

  /** An empty board with an error on the entry card (a file that could not be opened). */
  showLoadError(message: string): void {
    batch(() => {
      this.replaceTree(new MoveTree());
      this.error.value = message;
    });
  }

  /**
   * An exercise: the position to improve on, with its prompt. False, and nothing changed,
   * when the position is not playable.
   */
  openPractice(entry: PracticeEntry, notation: Notation): boolean {
    let tree: MoveTree;
    try {
      tree = new MoveTree(entry.fenBefore);
    } catch {
      return false;
    }
    batch(() => {
      this.replaceTree(tree);
      this.error.value = null;
      this.practiceText.value = practiceText(entry, notation);
    });
    return true;
  }

  /**
   * A PGN file chosen by the user: stored in the library when it holds a move. A file that
   * cannot be read or is not text gives its reason instead, and nothing is stored.
   */
  async readPgnFile(file: { text(): Promise<string> }): Promise<PgnFileResult> {
    let pgn: string;
    try {
      pgn = await file.text();
    } catch {
      return { error: READ_FAILED };
    }
    if (!looksLikeText(pgn)) return { error: NOT_TEXT };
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
    this.progress.value = null;
    this.deepProgress.value = null;
    this.previewing.value = false;
  }

  private saveAccuracies(review: GameReview, saved?: SavedGame): void {
    if (!saved) return;
    const openingName = saved.openingName || review.opening?.name;
    this.deps.saveGames([
      {
        ...saved,
        accuracy: { white: review.whiteSummary.accuracy, black: review.blackSummary.accuracy },
        ...(openingName ? { openingName } : {}),
      },
    ]);
  }

  /**
   * The quick pass shows every verdict at once; with the "Approfondi" setting the deep pass
   * then refines them in place, and only its result reaches the library.
   */
  private async runReview(tree: MoveTree, pgn: string, saved?: SavedGame): Promise<void> {
    const deep = (this.deps.reviewBudget?.() ?? 'deep') === 'deep';
    const onProgress = (done: number, total: number) => {
      if (this.tree.value === tree) this.progress.value = { done, total };
    };
    try {
      const review = await this.deps.requestReview(this.deps.serverUrl(), pgn, {
        budget: 'quick',
        onProgress,
      });
      if (this.tree.value !== tree) return;
      batch(() => {
        this.review.value = review;
        tree.goForward();
        this.touch();
        this.loading.value = false;
        this.progress.value = null;
        if (deep) this.deepProgress.value = { done: 0, total: review.plies.length + 1 };
      });
      if (!deep) this.saveAccuracies(review, saved);
    } catch (e) {
      if (this.tree.value !== tree) return;
      const text = e instanceof Error ? failureText(e, SERVER_UNREACHABLE) : '';
      const message = text || 'erreur serveur';
      this.error.value = `Bilan impossible : ${message}`;
      return;
    } finally {
      if (this.tree.value === tree) {
        batch(() => {
          this.loading.value = false;
          this.progress.value = null;
        });
      }
    }
    if (deep) await this.runDeepPass(tree, pgn, saved);
  }

  private async runDeepPass(tree: MoveTree, pgn: string, saved?: SavedGame): Promise<void> {
    const onProgress = (done: number, total: number) => {
      if (this.tree.value === tree) this.deepProgress.value = { done, total };
    };
    try {
      const review = await this.deps.requestReview(this.deps.serverUrl(), pgn, {
        budget: 'deep',
        onProgress,
      });
      if (this.tree.value !== tree) return;
      this.review.value = review;
      this.saveAccuracies(review, saved);
    } catch (e) {
      // The quick verdicts stay; the deep pass is a refinement.
      if (this.tree.value === tree) console.error('Analyse approfondie impossible', e);
    } finally {
      if (this.tree.value === tree) this.deepProgress.value = null;
    }
  }
}
