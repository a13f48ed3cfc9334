import { computed, signal } from '@preact/signals';
import { MoveTree, type MoveNode } from '../chess/tree';
import type { SavedGame } from '../library/library';
import type { BotMatch, BotStart } from '../bot/match';

export type { BotMatch, BotStart };

export function newBotGameId(now: number, random: () => number = Math.random): string {
  let tail = '';
  for (let i = 0; i < 4; i++) tail += Math.floor(random() * 36).toString(36);
  return `bot_${now}_${tail}`;
}

/**
 * The bot game's state, owned by the main view and kept across mode changes. The bot's
 * replies, clocks and panel arrive with the match flow; this holds the game itself.
 */
export class BotGameController {
  readonly match = signal<BotMatch | null>(null);
  readonly tree = signal(new MoveTree());
  /** Bumped after each in-place change of the tree. */
  readonly version = signal(0);
  readonly thinking = signal(false);
  readonly engineError = signal<string | null>(null);
  readonly chatLine = signal<string | null>(null);
  readonly resultText = signal<string | null>(null);
  readonly hintLevel = signal<0 | 1 | 2>(0);
  readonly hintText = signal<string | null>(null);

  readonly finished = computed(() => {
    void this.version.value;
    return this.resultText.value !== null || this.tree.value.getStatus().isGameOver;
  });

  readonly humanToMove = computed(() => {
    void this.version.value;
    const match = this.match.value;
    return match !== null && this.tree.value.getStatus().turn === match.humanColor;
  });

  constructor(
    private readonly now: () => number = Date.now,
    private readonly random: () => number = Math.random,
  ) {}

  clearHint(): void {
    this.hintLevel.value = 0;
    this.hintText.value = null;
  }

  start(opts: BotStart, startFen?: string): BotMatch {
    const startedAt = this.now();
    const humanColor =
      opts.color === 'random' ? (this.random() < 0.5 ? 'white' : 'black') : opts.color;
    const match: BotMatch = {
      id: newBotGameId(startedAt, this.random),
      startedAt,
      humanColor,
      elo: opts.elo,
      playstyle: opts.playstyle,
      timeIdx: opts.timeIdx,
    };
    this.reset(new MoveTree(startFen), match);
    return match;
  }

  /** Picks up an unfinished game from the library where it stopped. */
  resume(game: SavedGame): BotMatch | null {
    if (game.mode !== 'bot' || !game.bot) return null;
    const tree = new MoveTree();
    tree.loadPgnMoves(game.pgn);
    const match: BotMatch = {
      id: game.id,
      startedAt: game.timestamp,
      humanColor: game.playerColor ?? 'white',
      elo: game.bot.elo,
      playstyle: game.bot.playstyle,
      timeIdx: 0,
    };
    this.reset(tree, match);
    return match;
  }

  /** The player's move; refused while it is not the player's turn or the game is over. */
  playHumanMove(uci: string): MoveNode | null {
    if (!this.humanToMove.value || this.finished.value) return null;
    const node = this.tree.value.playUci(uci);
    if (node) this.version.value += 1;
    return node;
  }

  private reset(tree: MoveTree, match: BotMatch): void {
    this.tree.value = tree;
    this.match.value = match;
    this.version.value += 1;
    this.thinking.value = false;
    this.engineError.value = null;
    this.chatLine.value = null;
    this.resultText.value = null;
    this.clearHint();
  }
}
