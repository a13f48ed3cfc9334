import {
  batch,
  computed,
  effect,
  signal,
  type ReadonlySignal,
  type Signal,
  untracked,
} from '@preact/signals';
import type { BotMatch, BotStart } from '../bot/match';
import type { BotConfig } from '../bot/playstyles';
import type { BotMove } from '../bot/selectBotMove';
import type { PositionAnalysis } from '../chess/engine';
import type { Side } from '../chess/side';
import { MoveTree, type MoveNode } from '../chess/tree';
import type { BoardShape } from '../board/shapes';
import { moveSoundFlags, type MoveSoundFlags } from '../board/moveSound';
import { shownMs } from '../board/clockFace';
import type { PlayerResult, SavedGame } from '../savedGames/library';
import type { Settings } from '../preferences/settings';
import { botGameRecord } from './botRecord';
import { HINT_DEPTH, HINT_LINES, hintFor, NO_ENGINE_HINT, type HintLevel } from './hint';
import {
  chargeMove,
  initialClocks,
  runningSide,
  timeControlAt,
  type MatchClocks,
} from './matchClocks';
import { replayRecord, UNREADABLE_RECORD } from './replayRecord';
import { TIME_CONTROLS } from '../chess/timeControls';
import type { TimeSource } from './timeSource';
import type { Confirm } from '../ui/ConfirmDialog';
import { ENGINE_DOWN, watchBotTurns } from './botTurns';

export type { BotMatch, BotStart };
export { ENGINE_DOWN };
export const RESIGN_QUESTION = 'Abandonner la partie ?';
export const SIDE_NAMES: Record<Side, string> = { white: 'Blancs', black: 'Noirs' };

export const otherSide = (side: Side): Side => (side === 'white' ? 'black' : 'white');

/** The clocks of a stored game, when its record holds a usable clock. */
function storedClocks(clock: SavedGame['clock'], now: number): MatchClocks | null {
  if (!clock) return null;
  const control = timeControlAt(clock.timeIdx);
  const usable = (ms: unknown) => typeof ms === 'number' && Number.isFinite(ms) && ms >= 0;
  if (control.initialSeconds === 0 || clock.timeIdx !== TIME_CONTROLS.indexOf(control)) return null;
  if (!usable(clock.white) || !usable(clock.black)) return null;
  return { white: clock.white, black: clock.black, syncedAt: now };
}

export function newBotGameId(now: number, random: () => number = Math.random): string {
  let tail = '';
  for (let i = 0; i < 4; i++) tail += Math.floor(random() * 36).toString(36);
  return `bot_${now}_${tail}`;
}

/** The bot's move for a position: the selection of the bot folder, local or on the server. */
export type BotMoveSource = (
  fen: string,
  movesSan: readonly string[],
  config: BotConfig,
  serverBase: string,
) => Promise<BotMove>;

/** An engine analysis of one position, for hints; `signal` aborts when the hint is dropped. */
export type HintAnalysis = (
  base: string,
  fen: string,
  movesSan: readonly string[],
  depth: number,
  multipv: number,
  signal: AbortSignal,
) => Promise<PositionAnalysis>;

/** Hints search in a slot of their own of the host's engine queue. */
export const HINT_SLOT = 'hint';

export interface BotSounds {
  /** One sound for a move (checkmate plays the winning figure). */
  move(flags: MoveSoundFlags): void;
  gameEnd(win: boolean): void;
}

export interface BotGameDeps {
  settings: ReadonlySignal<Settings>;
  serverBase: ReadonlySignal<string>;
  playerName: ReadonlySignal<string>;
  /** True while the bot game's board is on screen; the bot only plays then. */
  onBoard: ReadonlySignal<boolean>;
  saveGames(records: SavedGame[]): void;
  selectMove: BotMoveSource;
  analyse: HintAnalysis;
  /** The live analysis of the shown position, shared with the evaluation bar. */
  live: Signal<PositionAnalysis | null>;
  sounds: BotSounds;
  confirm: Confirm;
  time: TimeSource;
  random: () => number;
}

interface Ending {
  text: string;
  result: PlayerResult;
}

/**
 * The game against the bot, kept across mode changes: its tree, clocks, turn-taking with the
 * bot, hints, take-backs and ending, and its record in the library after every change.
 */
export class BotGameController {
  readonly match = signal<BotMatch | null>(null);
  readonly tree = signal(new MoveTree());
  /** Bumped after each in-place change of the tree. */
  readonly version = signal(0);
  readonly clocks = signal<MatchClocks>({ white: null, black: null, syncedAt: 0 });
  readonly thinking = signal(false);
  readonly engineError = signal<string | null>(null);
  readonly chatLine = signal<string | null>(null);
  readonly resultText = signal<string | null>(null);
  readonly hintLevel = signal<0 | HintLevel>(0);
  readonly hintText = signal<string | null>(null);
  readonly hintPending = signal(false);
  /** Bumped by the player's retry after the engine failed. */
  readonly retries = signal(0);
  /** Shown on the home or library screen when a stored game cannot be resumed. */
  readonly resumeError = signal<string | null>(null);
  /**
   * The clocks stand still while the game's board is not on screen: a game against the
   * computer waits for its player.
   */
  readonly paused = signal(false);

  readonly status = computed(() => {
    void this.version.value;
    return this.tree.value.getStatus();
  });
  readonly finished = computed(
    () => this.resultText.value !== null || this.status.value.isGameOver,
  );
  readonly humanToMove = computed(() => {
    const match = this.match.value;
    return match !== null && this.status.value.turn === match.humanColor;
  });
  readonly hasMove = computed(() => {
    void this.version.value;
    return this.tree.value.root.children.length > 0;
  });
  readonly atStart = computed(() => {
    void this.version.value;
    return this.tree.value.current.parentId === null;
  });
  readonly runningClock = computed(() =>
    this.paused.value
      ? null
      : runningSide(this.clocks.value, {
          hasMove: this.hasMove.value,
          ended: this.resultText.value !== null || this.status.value.isGameOver,
          turn: this.status.value.turn,
        }),
  );
  readonly hintShapes = computed<readonly BoardShape[]>(() => {
    const move = this.hintMove.value;
    return move ? [move.shape] : [];
  });

  private readonly hintMove = signal<{ shape: BoardShape } | null>(null);
  private lastMoveAt: number | null = null;
  private ending: Ending | null = null;
  private hintToken = 0;
  private hintAbort: AbortController | null = null;
  private readonly stopTurns: () => void;

  private readonly stopPause: () => void;

  constructor(private readonly deps: BotGameDeps) {
    this.stopTurns = watchBotTurns(this, deps);
    this.stopPause = effect(() => {
      const shown = deps.onBoard.value;
      untracked(() => (shown ? this.resumeClocks() : this.pauseClocks()));
    });
  }

  dispose(): void {
    this.stopTurns();
    this.stopPause();
  }

  /** Leaving the board: the running clock keeps what it showed, and the record holds it. */
  private pauseClocks(): void {
    if (this.paused.peek() || !this.match.peek()) return;
    const side = this.runningClock.peek();
    batch(() => {
      if (side) {
        const clocks = this.clocks.peek();
        const now = this.deps.time.now();
        const left = shownMs(clocks[side] ?? 0, clocks.syncedAt, true, now);
        this.clocks.value = { ...clocks, [side]: left, syncedAt: now };
      }
      this.paused.value = true;
      if (side) this.save();
    });
  }

  /** Back on the board: the clocks count from now, the time away cost nothing. */
  private resumeClocks(): void {
    if (!this.paused.peek()) return;
    batch(() => {
      this.paused.value = false;
      if (!this.match.peek()) return;
      this.clocks.value = { ...this.clocks.peek(), syncedAt: this.deps.time.now() };
      // The move being thought about is charged from here (a stored game too).
      if (this.hasMove.peek() && this.resultText.peek() === null)
        this.lastMoveAt = this.deps.time.monotonic();
    });
  }

  /** A new game, or a stored one replayed; false when the stored text cannot be played. */
  start(opts: BotStart, from?: string | SavedGame): boolean {
    const now = this.deps.time.now();
    let tree: MoveTree;
    let match: BotMatch;
    let stored: MatchClocks | null = null;
    if (typeof from === 'object') {
      const replayed = from.bot ? replayRecord(from.pgn) : null;
      if (!replayed || !from.bot) {
        this.resumeError.value = UNREADABLE_RECORD;
        return false;
      }
      tree = replayed;
      stored = storedClocks(from.clock, now);
      match = {
        id: from.id,
        startedAt: from.timestamp,
        humanColor: from.playerColor ?? 'white',
        elo: from.bot.elo,
        playstyle: from.bot.playstyle,
        timeIdx: stored ? from.clock!.timeIdx : 0,
      };
    } else {
      tree = new MoveTree(from);
      const humanColor =
        opts.color === 'random' ? (this.deps.random() < 0.5 ? 'white' : 'black') : opts.color;
      match = {
        id: newBotGameId(now, this.deps.random),
        startedAt: now,
        humanColor,
        elo: opts.elo,
        playstyle: opts.playstyle,
        timeIdx: opts.timeIdx,
      };
    }
    batch(() => {
      this.tree.value = tree;
      this.match.value = match;
      this.clocks.value = stored ?? initialClocks(timeControlAt(match.timeIdx), now);
      this.lastMoveAt = stored && tree.root.children.length > 0 ? this.deps.time.monotonic() : null;
      this.paused.value = !this.deps.onBoard.peek();
      this.ending = null;
      this.thinking.value = false;
      this.engineError.value = null;
      this.chatLine.value = null;
      this.resultText.value = null;
      this.resumeError.value = null;
      this.clearHint();
      this.version.value += 1;
      // A stored game may already stand at its end (mate, stalemate, bare kings).
      const last = tree.current;
      if (last.parentId !== null && this.status.peek().isGameOver)
        this.endIfOver(otherSide(this.status.peek().turn));
    });
    return true;
  }

  /** The player's move; refused while it is not the player's turn or the game is over. */
  playHumanMove(uci: string): MoveNode | null {
    if (!this.humanToMove.peek() || this.finished.peek()) return null;
    const mover = this.status.peek().turn;
    const node = this.tree.peek().playUci(uci);
    if (node) this.afterMove(mover, node);
    return node;
  }

  /** The bot's answer, once it is known to be for the position now on the board. */
  playBotMove(move: BotMove): boolean {
    const match = this.match.peek();
    if (!match || this.finished.peek() || this.humanToMove.peek()) return false;
    const mover = this.status.peek().turn;
    const node = typeof move?.uci === 'string' ? this.tree.peek().playUci(move.uci) : null;
    if (!node) return false;
    batch(() => {
      this.chatLine.value = typeof move.flavorLine === 'string' ? move.flavorLine : null;
      this.afterMove(mover, node);
    });
    return true;
  }

  private afterMove(mover: Side, node: MoveNode): void {
    batch(() => {
      const match = this.match.peek()!;
      const control = timeControlAt(match.timeIdx);
      if (control.initialSeconds > 0) {
        const now = this.deps.time.monotonic();
        const elapsed = this.lastMoveAt === null ? 0 : now - this.lastMoveAt;
        this.lastMoveAt = now;
        this.clocks.value = chargeMove(
          this.clocks.peek(),
          mover,
          elapsed,
          control,
          this.deps.time.now(),
        );
      }
      this.version.value += 1;
      this.clearHint();
      const status = this.status.peek();
      this.deps.sounds.move(moveSoundFlags(node, status.isCheckmate));
      if (!this.endIfOver(mover)) this.save();
    });
  }

  /** Ends the game when the position is finished; true when it did. */
  private endIfOver(mover: Side): boolean {
    const status = this.status.peek();
    const human = this.match.peek()!.humanColor;
    if (status.isCheckmate) {
      this.end(`Échec et mat, victoire des ${SIDE_NAMES[mover]}`, mover === human ? 'win' : 'loss');
      return true;
    }
    if (status.isGameOver) {
      this.end(status.isStalemate ? 'Pat' : 'Matériel insuffisant', 'draw');
      return true;
    }
    return false;
  }

  private end(text: string, result: PlayerResult): void {
    batch(() => {
      this.ending = { text, result };
      this.resultText.value = text;
      this.lastMoveAt = null;
      this.save();
    });
  }

  /** Writes the game to the library (nothing while it has no move). */
  private save(): void {
    const record = this.record();
    if (record) this.deps.saveGames([record]);
  }

  /** The game's library record as it stands (null without a game or a move). */
  record(): SavedGame | null {
    const match = this.match.peek();
    if (!match) return null;
    const clocks = this.clocks.peek();
    const clock =
      clocks.white !== null && clocks.black !== null
        ? { timeIdx: match.timeIdx, white: clocks.white, black: clocks.black }
        : null;
    const record = botGameRecord(
      match,
      this.tree.peek(),
      this.deps.playerName.peek(),
      this.ending,
      clock,
    );
    return record;
  }

  /** A clock display saw `side` reach zero. */
  timeout(side: Side): void {
    const match = this.match.peek();
    if (!match || this.resultText.peek() !== null || this.runningClock.peek() !== side) return;
    const clocks = this.clocks.peek();
    const now = this.deps.time.now();
    if (shownMs(clocks[side] ?? 0, clocks.syncedAt, true, now) > 0) return;
    const botSide = otherSide(match.humanColor);
    batch(() => {
      // The flag fell: that clock shows zero rather than its time at the last move.
      this.clocks.value = { ...clocks, [side]: 0, syncedAt: now };
      this.end(
        `Temps écoulé, victoire des ${SIDE_NAMES[otherSide(side)]}`,
        side === botSide ? 'win' : 'loss',
      );
    });
    this.deps.sounds.gameEnd(side === botSide);
  }

  /** Takes back the player's last move, and the bot's reply to it when there is one. */
  takeBack(): void {
    const match = this.match.peek();
    if (!match || this.resultText.peek() !== null) return;
    const tree = this.tree.peek();
    if (tree.current.parentId === null) return;
    tree.goBack();
    if (tree.getStatus().turn !== match.humanColor) tree.goBack();
    tree.dropAfterCurrent();
    batch(() => {
      this.version.value += 1;
      this.clearHint();
      this.save();
    });
  }

  async resign(): Promise<void> {
    const match = this.match.peek();
    if (!match || this.resultText.peek() !== null) return;
    if (this.deps.settings.peek().confirmResign && !(await this.deps.confirm(RESIGN_QUESTION)))
      return;
    // The game may have ended, or another begun, while the question was open.
    if (this.match.peek() !== match || this.resultText.peek() !== null) return;
    this.end('Abandon', 'loss');
    this.deps.sounds.gameEnd(false);
  }

  clearHint(): void {
    this.hintToken++;
    this.hintAbort?.abort();
    this.hintAbort = null;
    batch(() => {
      this.hintLevel.value = 0;
      this.hintText.value = null;
      this.hintMove.value = null;
      this.hintPending.value = false;
    });
  }

  /** Level 1 circles the piece to move, level 2 shows the move; only on the player's turn. */
  async requestHint(level: HintLevel): Promise<void> {
    if (!this.humanToMove.peek() || this.finished.peek() || this.hintPending.peek()) return;
    const token = this.hintToken;
    const fen = this.tree.peek().current.fen;
    let analysis = this.deps.live.peek();
    if (!analysis || analysis.fen !== fen) {
      this.hintPending.value = true;
      const sans = this.tree
        .peek()
        .getPathToCurrent()
        .map((n) => n.san ?? '');
      const abort = (this.hintAbort = new AbortController());
      try {
        analysis = await this.deps.analyse(
          this.deps.serverBase.peek(),
          fen,
          sans,
          HINT_DEPTH,
          HINT_LINES,
          abort.signal,
        );
      } catch {
        analysis = null;
      }
      if (token !== this.hintToken) return;
      this.hintAbort = null;
      this.hintPending.value = false;
      if (this.tree.peek().current.fen !== fen) return;
      if (analysis && analysis.fen === fen) this.deps.live.value = analysis;
    }
    const best = analysis?.lines[0]?.bestUci;
    if (!best) {
      this.hintText.value = NO_ENGINE_HINT;
      return;
    }
    const hint = hintFor(level, fen, best);
    batch(() => {
      this.hintLevel.value = hint.level;
      this.hintText.value = hint.text;
      this.hintMove.value = { shape: hint.shape };
    });
  }

  /** Asks the bot again after the engine failed. */
  retryBot(): void {
    if (this.engineError.peek() !== null && !this.thinking.peek() && !this.humanToMove.peek())
      this.retries.value += 1;
  }
}
