import { batch, computed, signal } from '@preact/signals';
import type { PositionAnalysis } from '../chess/engine';
import type { Notation } from '../chess/notation';
import { readGameText, stoppedText, type StoppedMove } from '../chess/gameText';
import { parsePgnHeaders } from '../chess/pgn';
import { droppedText, MAX_PGN_CHARS, TOO_LARGE_PGN } from '../chess/pgnRead';
import { repairTagLines } from '../chess/pgnTags';
import { deleteFrom, promoteVariation, setComment, setMark } from '../chess/treeEdit';
import type { GameReview, ReviewBudget, ReviewOptions, ReviewPly } from '../chess/review';
import { MoveTree, type MoveNode } from '../chess/tree';
import { NEUTRAL_EVAL, type EvalTriple } from '../board/evalValue';
import { playedAtText, type SavedGame } from '../savedGames/library';
import { failureText } from '../common/failureText';
import type { MoveEdit } from './MoveMenu';
import { looksLikeText, NOT_TEXT, READ_FAILED, reviewText } from './pgnInput';
import { nextMistakePly, practiceText, type PracticeEntry } from './reviewRules';

export const UNREADABLE_PGN = 'Fichier illisible : aucun coup valide trouvé.';
/** A pasted text that is neither a position nor a game with a playable move. */
export const UNREADABLE_PASTE =
  "Texte illisible : ni position FEN ni coup valide, rien n'a changé.";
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
  /** Asks before "Recommencer" throws away moves stored nowhere. */
  confirmRestart: () => boolean | Promise<boolean>;
}

/** The review entry of a node: same ply, same position (a variation at that depth has none). */
export function matchReviewEntry(review: GameReview | null, node: MoveNode): ReviewPly | null {
  if (!review || node.ply <= 0) return null;
  const entry = review.plies[node.ply - 1];
  return entry && entry.fenAfter === node.fen ? entry : null;
}

/**
 * The day a PGN's date tag names ("1858.11.02"), as local midnight in ms; null when the tag
 * is missing, partly unknown ("2024.??.??") or not a real day.
 */
export function pgnDate(tag: string | undefined): number | null {
  const m = /^(\d{4})[.\-/](\d{2})[.\-/](\d{2})$/.exec(tag?.trim() ?? '');
  if (!m) return null;
  const [y, mo, d] = [Number(m[1]), Number(m[2]), Number(m[3])];
  const day = new Date(y, mo - 1, d);
  day.setFullYear(y);
  if (day.getFullYear() !== y || day.getMonth() !== mo - 1 || day.getDate() !== d) return null;
  return day.getTime();
}

/**
 * Record for a game opened from a file or pasted: its players, event and result from its
 * tags, dated by its own date tag (the import time when it has none).
 */
export function importedRecord(pgn: string, now: number): SavedGame {
  const headers = parsePgnHeaders(pgn);
  const played = pgnDate(headers.date);
  const record: SavedGame = {
    id: `import_${now}`,
    timestamp: played ?? now,
    playedAt: played === null ? playedAtText(now) : new Date(played).toLocaleDateString('fr-FR'),
    mode: 'imported',
    whiteName: headers.white,
    blackName: headers.black,
    resultLabel: headers.result ?? 'Importée',
    pgn,
  };
  const event = eventTag(pgn);
  if (event) record.event = event;
  return record;
}

/** The names of a game's players, when it names them. */
function playersOf(pgn: string, saved?: SavedGame): { white: string; black: string } | null {
  if (saved) return { white: saved.whiteName, black: saved.blackName };
  const headers = parsePgnHeaders(pgn);
  if (headers.white === 'Blancs' && headers.black === 'Noirs') return null;
  return { white: headers.white, black: headers.black };
}

/** The Event tag, unless empty or "?". */
function eventTag(pgn: string): string | undefined {
  const value = /\[Event\s+"([^"]*)"\]/i.exec(repairTagLines(pgn))?.[1].trim();
  return value && value !== '?' ? value : undefined;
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
  /** Who played the loaded game: its library record's names, else its tags' (none by default). */
  readonly players = signal<{ white: string; black: string } | null>(null);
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

  /** The tree last loaded from a library record, as it was then (or as last saved). */
  private saved: { tree: MoveTree; pgn: string; record: SavedGame } | null = null;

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

  /** Moves on the board that no library record holds (explored, or added to a loaded game). */
  hasUnsavedMoves(): boolean {
    const tree = this.tree.peek();
    if (tree.root.children.length === 0) return false;
    return this.saved?.tree !== tree || tree.toPgn() !== this.saved.pgn;
  }

  /**
   * "Recommencer": a fresh board; orientation and coach stay as they are. Asks first when
   * moves would be lost; false when the player kept them.
   */
  async restart(): Promise<boolean> {
    if (this.hasUnsavedMoves()) {
      const tree = this.tree.peek();
      if (!(await this.deps.confirmRestart()) || this.tree.peek() !== tree) return false;
    }
    batch(() => {
      this.replaceTree(new MoveTree());
      this.error.value = null;
    });
    return true;
  }

  /**
   * Loads a game and starts its review. Returns the number of moves loaded; the caller
   * switches screens. A review that ends after the tree was replaced changes nothing.
   */
  load(pgn: string, saved?: SavedGame): number {
    const { tree, moves, stopped, dropped, tooLarge } = readGameText(pgn);
    batch(() => {
      this.replaceTree(tree);
      const notes = [stopped ? stoppedText(stopped) : null, droppedText(dropped)].filter(Boolean);
      this.error.value = tooLarge
        ? TOO_LARGE_PGN
        : moves === 0
          ? UNREADABLE_PGN
          : notes.length > 0
            ? notes.join(' ')
            : null;
      if (moves > 0) this.loading.value = true;
      this.players.value = playersOf(pgn, saved);
    });
    if (saved) this.saved = { tree, pgn: tree.toPgn(), record: saved };
    if (moves > 0)
      void this.runReview(tree, reviewText(pgn, tree, stopped !== null), saved, stopped);
    return moves;
  }

  /**
   * An edit from a move's menu. A game opened from the library is saved in place at once, its
   * moves explored on the board included.
   */
  editMove(id: string, edit: MoveEdit): void {
    const tree = this.tree.peek();
    const done =
      edit.kind === 'comment'
        ? setComment(tree, id, edit.text)
        : edit.kind === 'mark'
          ? setMark(tree, id, edit.nag)
          : edit.kind === 'promote'
            ? promoteVariation(tree, id)
            : deleteFrom(tree, id);
    if (!done) return;
    this.touch();
    const saved = this.saved;
    if (saved?.tree === tree) {
      const pgn = tree.toPgn();
      saved.pgn = pgn;
      saved.record = { ...saved.record, pgn };
      this.deps.saveGames([saved.record]);
    }
  }

  /** The annotated text of the board's game and a file name for it. */
  exportPgn(): { name: string; text: string } {
    const tree = this.tree.peek();
    const players = this.players.peek();
    const base = players ? `${players.white}-${players.black}` : 'partie';
    const name = `${base.replace(/[^\p{L}\p{N}_-]+/gu, '_').slice(0, 60) || 'partie'}.pgn`;
    return { name, text: `${tree.toPgn()}\n` };
  }

  /** A pasted position: a fresh board from it. */
  openPosition(fen: string): void {
    batch(() => {
      this.replaceTree(new MoveTree(fen));
      this.error.value = null;
    });
  }

  /**
   * A pasted game, stored in the library as an imported game when a move of it can be played
   * (the part that can, when it goes on with a move that cannot). A text without any such move
   * changes nothing but the message.
   */
  readPastedGame(text: string): PgnFileResult {
    if (!looksLikeText(text) || text.trim() === '') return { error: UNREADABLE_PASTE };
    if (text.length > MAX_PGN_CHARS) return { error: TOO_LARGE_PGN };
    const record = this.importRecord(text);
    return record ? { pgn: text, record } : { error: UNREADABLE_PASTE };
  }

  /** The library record of an opened or pasted text, stored; null when no move can be played. */
  private importRecord(text: string): SavedGame | null {
    const { tree, moves, stopped, tooLarge } = readGameText(text);
    if (moves === 0 || tooLarge) return null;
    // Cut short, the part read is stored with its tags, variations and comments.
    const pgn = stopped ? tree.toPgn() : text;
    const known = this.deps.library().find((g) => g.pgn === pgn);
    const record = known ?? importedRecord(pgn, this.deps.now());
    this.deps.saveGames([record]);
    return record;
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
    if (pgn.length > MAX_PGN_CHARS) return { error: TOO_LARGE_PGN };
    const record = this.importRecord(pgn) ?? importedRecord(pgn, this.deps.now());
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
    this.players.value = null;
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
  private async runReview(
    tree: MoveTree,
    pgn: string,
    saved?: SavedGame,
    stopped?: StoppedMove | null,
  ): Promise<void> {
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
      // Where the text stopped stays said.
      const cut = stopped ? `${stoppedText(stopped)} ` : '';
      this.error.value = `${cut}Bilan impossible : ${message}`;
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
