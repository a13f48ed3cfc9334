import { computed, effect, type ReadonlySignal } from '@preact/signals';
import { playstyleById } from '../bot/playstyles';
import { openingLabel } from '../chess/openings';
import type { MoveNode, MoveTree, PositionStatus } from '../chess/tree';
import { analysisShapes, NO_SHAPES } from '../analysis/analysisShapes';
import { readComments } from '../chess/pgnComments';
import type { BoardShape } from '../board/shapes';
import { boardInputFor, type BoardInput } from '../board/boardInputs';
import { findEvalValue, sameEval, type EvalTriple } from '../board/evalValue';
import { countCapturedMaterial, type CapturedMaterial } from '../board/material';
import { playerBarInfo, type PlayerBarInfo } from '../board/playerBarInfo';
import type { Settings } from '../preferences/settings';
import type { AnalysisController } from '../analysis/analysisController';
import type { BotGameController } from '../play/botGameController';
import type { Side } from '../chess/side';
import { isBoardMode, type Mode } from './navigation';
import type { RoomController } from '../rooms/roomController';

export interface BoardStateSources {
  mode: ReadonlySignal<Mode>;
  settings: ReadonlySignal<Settings>;
  displayName: ReadonlySignal<string>;
  analysis: AnalysisController;
  bot: BotGameController;
  room: RoomController;
}

/**
 * What the three board screens show, derived from the feature controllers: the tree of the
 * mode and its current position, the board's inputs, the evaluation bar, the player bars.
 */
export class BoardState {
  /** The tree the board screens show for the current mode, and its current node. */
  readonly shownTree: ReadonlySignal<MoveTree>;
  readonly shownNode: ReadonlySignal<MoveNode>;
  readonly status: ReadonlySignal<PositionStatus>;
  readonly dests: ReadonlySignal<Map<string, string[]>>;
  readonly sanPath: ReadonlySignal<string[]>;
  readonly openingName: ReadonlySignal<string | null>;
  readonly boardInput: ReadonlySignal<BoardInput>;
  readonly gameOver: ReadonlySignal<boolean>;
  readonly evalBarShown: ReadonlySignal<boolean>;
  readonly shownEval: ReadonlySignal<EvalTriple>;
  readonly material: ReadonlySignal<CapturedMaterial>;
  readonly bars: ReadonlySignal<Record<Side, PlayerBarInfo>>;
  readonly shapes: ReadonlySignal<readonly BoardShape[]>;

  private readonly stops: (() => void)[] = [];

  constructor(src: BoardStateSources) {
    const { analysis, bot, room, settings } = src;
    this.shownTree = computed(() => {
      switch (src.mode.value) {
        case 'multiplayer_match':
          return room.tree.value;
        case 'bot_match':
          return bot.tree.value;
        default:
          return analysis.tree.value;
      }
    });
    this.shownNode = computed(() => {
      // Trees change in place; their version counters say when to look again.
      void analysis.version.value;
      void bot.version.value;
      return this.shownTree.value.current;
    });
    this.status = computed(() => {
      void this.shownNode.value;
      return this.shownTree.value.getStatus();
    });
    this.dests = computed(() => {
      void this.shownNode.value;
      return this.shownTree.value.getLegalDests();
    });
    this.sanPath = computed(() => {
      void this.shownNode.value;
      return this.shownTree.value.getPathToCurrent().map((n) => n.san ?? '');
    });
    this.openingName = computed(() =>
      openingLabel(this.sanPath.value, this.shownTree.value.root.fen),
    );

    const preview = computed(() => {
      const entry = analysis.matchedEntry.value;
      return src.mode.value === 'analysis' && analysis.previewing.value && entry
        ? { fenBefore: entry.fenBefore, mover: entry.mover }
        : null;
    });

    this.boardInput = computed(() => {
      const mode = src.mode.value;
      const node = this.shownNode.value;
      const status = this.status.value;
      const match = bot.match.value;
      const roomState = room.state.value;
      return boardInputFor({
        mode: isBoardMode(mode) ? mode : 'analysis',
        node: { fen: node.fen, uci: node.uci },
        turn: status.turn,
        isCheck: status.isCheck,
        preview: preview.value,
        bot: match ? { humanColor: match.humanColor, finished: bot.finished.value } : null,
        room: roomState ? { status: roomState.status, yourColor: roomState.yourColor } : null,
      });
    });

    this.gameOver = computed(() => {
      if (this.status.value.isGameOver) return true;
      if (src.mode.value === 'bot_match') return bot.finished.value;
      if (src.mode.value === 'multiplayer_match') return room.state.value?.status !== 'active';
      return false;
    });

    this.evalBarShown = computed(() => {
      const mode = src.mode.value;
      return mode === 'analysis' || (mode === 'bot_match' && settings.value.showEvalInMatch);
    });

    const found = computed(() => {
      const status = this.status.value;
      return findEvalValue({
        isCheckmate: status.isCheckmate,
        isGameOver: status.isGameOver,
        turn: status.turn,
        reviewEntry: src.mode.value === 'analysis' ? analysis.matchedEntry.value : null,
        live: analysis.live.value,
        shownFen: this.shownNode.value.fen,
      });
    });
    this.shownEval = computed(() => found.value ?? analysis.remembered.value);
    this.stops.push(
      effect(() => {
        const value = found.value;
        if (value && !sameEval(value, analysis.remembered.peek()))
          analysis.remembered.value = value;
      }),
    );

    // A bot game shows only its hint; online games draw none.
    this.shapes = computed(() => {
      if (src.mode.value === 'bot_match') return bot.hintShapes.value;
      if (src.mode.value !== 'analysis') return NO_SHAPES;
      const node = this.shownNode.value;
      return analysisShapes({
        previewEntry: preview.value ? analysis.matchedEntry.value : null,
        hasReview: analysis.review.value !== null,
        showEngineArrows: settings.value.showEngineArrows,
        live: analysis.live.value,
        fen: node.fen,
        ply: node.ply,
        annotated: readComments(node.comments).shapes,
      });
    });

    this.material = computed(() => countCapturedMaterial(this.boardInput.value.fen));

    this.bars = computed(() => {
      const mode = src.mode.value;
      const s = settings.value;
      const ctx = {
        mode: isBoardMode(mode) ? mode : 'analysis',
        displayName: src.displayName.value,
        avatar: s.avatar,
        avatarColor: s.avatarColor,
        bot: bot.match.value,
        playstyleLabel: (id: string) => playstyleById(id)?.label ?? id,
        room: room.state.value,
        review: analysis.review.value,
        players: analysis.players.value,
      } as const;
      return { white: playerBarInfo(ctx, 'white'), black: playerBarInfo(ctx, 'black') };
    });

    // Previewing ends whenever the shown position or the mode changes.
    const previewKey = computed(() => `${src.mode.value}|${analysis.current.value.fen}`);
    this.stops.push(
      effect(() => {
        void previewKey.value;
        analysis.previewing.value = false;
      }),
    );
  }

  dispose(): void {
    for (const stop of this.stops.splice(0)) stop();
  }
}
