import { computed, effect, signal, type ReadonlySignal } from '@preact/signals';
import { requestAnalysis } from './requestAnalysis';
import type { PositionAnalysis } from '../chess/engine';
import { requestReview } from './requestReview';
import { askCoach } from '../server/coachProviders';
import type { Side } from '../chess/side';
import { HealthPoller, type HealthCheck } from '../server/health';
import { NEUTRAL_EVAL } from '../board/evalValue';
import type { SavedGame } from '../savedGames/library';
import { moveSoundFlags, playMoveSound, type MoveSoundFlags } from '../board/moveSound';
import { displayName } from '../preferences/settings';
import { soundPlayer } from '../platform/sound';
import { buildPublicProfile, type PublicProfile } from '../savedGames/stats';
import { AnalysisController, type AnalysisDeps } from '../analysis/analysisController';
import { BoardState } from './boardState';
import {
  BotGameController,
  HINT_SLOT,
  otherSide,
  type BotMoveSource,
} from '../play/botGameController';
import { realTime, type TimeSource } from '../play/timeSource';
import { selectBotMove } from './botMoves';
import { CoachController } from '../coach/coachController';
import { CoachApiKey } from '../coach/apiKey';
import { askCoachQuestion, type CoachSituation } from '../coach/askCoachQuestion';
import type { CoachCall } from '../coach/dialogue';
import type { PracticeEntry } from '../analysis/reviewRules';
import { identificationHeaders } from '../server/client';
import { isDesktop } from '../platform/bridge';
import { createLibraryController, type LibraryController } from '../savedGames/libraryController';
import {
  COACH_DEPTH,
  COACH_SLOT,
  LIVE_LINES,
  liveAnalysisDepth,
  watchLiveAnalysis,
  type AnalysisRequest,
} from './liveAnalysis';
import {
  browserAddress,
  NavigationController,
  roomCodeFromQuery,
  type Mode,
  type PageAddress,
} from './navigation';
import { RoomController, type RoomSocket } from '../rooms/roomController';
import { reviewSource } from '../rooms/roomRecord';
import { APP_VERSION, getClientId } from '../server/client';
import { getSessionId } from '../platform/store';
import { fetchChessComProfile } from '../server/endpoints';
import { autoSyncDue, syncChessCom } from '../savedGames/chessComSync';
import { askConfirm, type Confirm } from '../ui/ConfirmDialog';
import { pastedFen } from '../chess/gameText';
import type { Step } from '../board/boardKeys';
import { fenTurn } from '../chess/position';
import { libraryReviewer } from './libraryReview';
import { ExplorerSync } from './explorerSync';
import { startExplorerPort, type ExplorerPort } from '../platform/explorerWorker';

/** The app's dialog for "Abandonner la partie ?", a bot game's or a room's. */
const resignQuestion: Confirm = (message) =>
  askConfirm({ message, confirmLabel: 'Abandonner', destructive: true });

/** "Recommencer" over moves stored nowhere. */
const restartQuestion = () =>
  askConfirm({
    message: 'Recommencer avec un échiquier vide ?',
    detail: 'Les coups joués ici ne sont enregistrés nulle part : ils seront perdus.',
    confirmLabel: 'Recommencer',
    destructive: true,
  });

export interface AppOptions {
  library?: LibraryController;
  address?: PageAddress;
  requestAnalysis?: AnalysisRequest;
  requestReview?: AnalysisDeps['requestReview'];
  /** The coach's provider call (tests script it). */
  coachCall?: CoachCall;
  healthCheck?: HealthCheck;
  healthIntervalMs?: number;
  playSound?: (flags: MoveSoundFlags) => void;
  /** Desktop mode (the local engine reviews games); decided by the page by default. */
  desktop?: boolean;
  /** Keeps the sound player's muted/volume equal to the settings. */
  applySoundSettings?: (muted: boolean, volume: number) => void;
  now?: () => number;
  random?: () => number;
  /** The room's WebSocket, its copy to the clipboard and this page's address for links. */
  openRoomSocket?: (url: string) => RoomSocket;
  copy?: (text: string) => Promise<boolean>;
  page?: () => { origin: string; pathname: string };
  /** The bot game's clocks and delays. */
  time?: TimeSource;
  selectBotMove?: BotMoveSource;
  playGameEnd?: (win: boolean) => void;
  confirm?: Confirm;
  /** The question before "Recommencer" drops unsaved moves (tests answer it). */
  confirmRestart?: () => boolean | Promise<boolean>;
  /** The Chess.com profile call of the account sync (tests script it). */
  fetchChessComProfile?: typeof fetchChessComProfile;
  /** Where the explorer's index runs (a worker by default). */
  explorerPort?: () => ExplorerPort;
}

/** Room messages carry a name of 32 characters at most. */
const ROOM_NAME_MAX = 32;

/** A profile opened from a player bar. */
export interface ShownProfile {
  name: string;
  profile: PublicProfile;
}

/**
 * Everything the main view owns: one controller per feature, the values derived from them
 * for the screens, and the operations the screens call. Views only read and call.
 */
export class AppController {
  readonly library: LibraryController;
  readonly coach = new CoachController();
  /** The cloud coach's key, typed in the settings; memory only. */
  readonly coachKey = new CoachApiKey();
  readonly analysis: AnalysisController;
  /** The index of the library's positions, on its worker. */
  readonly explorer: ExplorerSync;
  readonly bot: BotGameController;
  readonly room: RoomController;
  readonly nav: NavigationController;
  readonly online = signal(false);
  readonly shownProfile = signal<ShownProfile | null>(null);
  /** The diagnosis's reviews of library games and their saving. */
  readonly libraryDiagnosis: ReturnType<typeof libraryReviewer> & {
    saveGames(records: SavedGame[]): void;
  };

  readonly settings: LibraryController['settings'];
  readonly displayName: ReadonlySignal<string>;
  readonly mode: ReadonlySignal<Mode>;
  readonly orientation: ReadonlySignal<Side>;

  readonly board: BoardState;

  private readonly playSound: (flags: MoveSoundFlags) => void;
  private readonly stops: (() => void)[] = [];
  private readonly poller: HealthPoller;
  private readonly request: AnalysisRequest;
  private started = false;
  private readonly desktop: boolean;
  private readonly now: () => number;

  constructor(private readonly opts: AppOptions = {}) {
    this.desktop = opts.desktop ?? isDesktop;
    const lib = (this.library = opts.library ?? createLibraryController());
    this.settings = lib.settings;
    const now = (this.now = opts.now ?? Date.now);
    this.explorer = new ExplorerSync(lib.games, opts.explorerPort ?? startExplorerPort);
    this.stops.push(() => this.explorer.dispose());
    this.analysis = new AnalysisController({
      serverUrl: () => lib.serverBase.value,
      requestReview: opts.requestReview ?? requestReview,
      reviewBudget: () => this.settings.value.reviewBudget,
      library: () => lib.games.value,
      saveGames: (records) => lib.upsertGames(records),
      now,
      confirmRestart: opts.confirmRestart ?? restartQuestion,
    });
    this.libraryDiagnosis = {
      ...libraryReviewer({
        serverBase: () => lib.serverBase.peek(),
        budget: () => this.settings.peek().reviewBudget,
        desktop: this.desktop,
        review: opts.requestReview ?? requestReview,
      }),
      saveGames: (records) => lib.upsertGames(records),
    };
    this.nav = new NavigationController(opts.address ?? browserAddress(), (target) => {
      this.bot.resumeError.value = null;
      if (target === 'analysis' && this.analysis.review.value === null) {
        this.coach.resetConversation();
      }
    });
    this.mode = this.nav.mode;
    this.orientation = this.nav.orientation;
    this.playSound = opts.playSound ?? ((flags) => playMoveSound(flags));
    this.request =
      opts.requestAnalysis ??
      ((base, fen, sans, depth, multipv, signal, slot) =>
        requestAnalysis(base, fen, sans, depth, multipv, signal, slot));
    this.displayName = computed(() => displayName(this.settings.value));
    const request = this.request;
    this.bot = new BotGameController({
      settings: this.settings,
      serverBase: lib.serverBase,
      playerName: this.displayName,
      onBoard: computed(() => this.mode.value === 'bot_match'),
      saveGames: (records) => lib.upsertGames(records),
      selectMove:
        opts.selectBotMove ??
        ((fen, sans, config, serverBase) => selectBotMove(fen, sans, config, { serverBase })),
      analyse: (base, fen, sans, depth, multipv, signal) =>
        request(base, fen, sans, depth, multipv, signal, HINT_SLOT),
      live: this.analysis.live,
      sounds: {
        move: (flags) => this.playSound(flags),
        gameEnd: opts.playGameEnd ?? ((win) => soundPlayer.playGameEnd(win)),
      },
      confirm: opts.confirm ?? resignQuestion,
      time: opts.time ?? (opts.now ? { ...realTime, now: opts.now } : realTime),
      random: opts.random ?? Math.random,
    });
    this.stops.push(() => this.bot.dispose());
    this.poller = new HealthPoller(
      (online) => (this.online.value = online),
      opts.healthCheck,
      opts.healthIntervalMs,
    );

    this.room = new RoomController({
      serverBase: () => lib.serverBase.peek(),
      identity: () => ({
        sessionId: getSessionId(),
        clientId: getClientId(),
        appVersion: APP_VERSION,
        playerName: this.displayName.peek().slice(0, ROOM_NAME_MAX),
        profile: buildPublicProfile(this.settings.peek(), lib.games.peek()),
      }),
      findGame: (id) => lib.games.peek().find((g) => g.id === id),
      saveGames: (records) => lib.upsertGames(records),
      playSound: (flags) => this.playSound(flags),
      showRoom: () => this.nav.navigateTo('multiplayer_match', true),
      // Only on the room's screen: a game going on in the background leaves other boards alone.
      onSeat: (side) => {
        if (this.mode.peek() === 'multiplayer_match') this.nav.orientation.value = side;
      },
      confirmResign: () => this.settings.peek().confirmResign,
      openSocket: opts.openRoomSocket,
      copy: opts.copy,
      page: opts.page,
      confirm: opts.confirm ?? resignQuestion,
      now,
    });
    this.stops.push(() => this.room.dispose());

    this.board = new BoardState({
      mode: this.mode,
      settings: this.settings,
      displayName: this.displayName,
      analysis: this.analysis,
      bot: this.bot,
      room: this.room,
    });
    this.stops.push(() => this.board.dispose());

    const applySound =
      opts.applySoundSettings ??
      ((muted: boolean, volume: number) => {
        soundPlayer.muted = muted;
        soundPlayer.volume = volume;
      });
    this.stops.push(
      effect(() => applySound(this.settings.value.muted, this.settings.value.volume)),
    );
  }

  /** First render: health poll, live analysis, and the room of a shared link. */
  start(): void {
    if (this.started) return;
    this.started = true;
    const lib = this.library;
    // The index is built once the first frame is on screen.
    const explorerTimer = setTimeout(() => this.explorer.start(), 0);
    this.stops.push(() => clearTimeout(explorerTimer));
    this.stops.push(effect(() => this.poller.setBase(lib.serverBase.value)));
    this.stops.push(() => this.poller.stop());

    const depth = computed(() =>
      liveAnalysisDepth(
        this.mode.value,
        {
          exists: this.bot.match.value !== null,
          finished: this.bot.finished.value,
          humanToMove: this.bot.humanToMove.value,
        },
        this.desktop && this.analysis.loading.value,
      ),
    );
    this.stops.push(
      watchLiveAnalysis({
        fen: computed(() => this.board.shownNode.value.fen),
        mode: this.mode,
        base: lib.serverBase,
        depth,
        lines: computed(() =>
          this.mode.value === 'analysis' ? this.settings.value.engineLines : LIVE_LINES,
        ),
        sanPath: () => this.board.sanPath.peek(),
        request: this.request,
        onChange: () => this.bot.clearHint(),
        onResult: (result) => this.acceptAnalysis(result),
      }),
    );

    const address = this.opts.address ?? browserAddress();
    const code = roomCodeFromQuery(address.search);
    if (code) void this.room.joinRoom(code);
    // While a game of a room runs, its code stays in the address (a screen change drops the
    // query, this puts it back), so a reload rejoins it; a finished game or another room ends
    // that.
    this.stops.push(
      effect(() => {
        const rejoin = this.room.rejoinCode.value;
        void this.mode.value;
        if (rejoin !== null) address.keepRoom?.(rejoin);
      }),
    );

    // A linked account not synchronised for 10 minutes; a failure waits for the next start.
    const link = this.settings.peek().chesscom;
    if (link && autoSyncDue(link, this.now())) {
      this.syncChessCom(link.username).catch((e: unknown) =>
        console.warn('Synchronisation Chess.com au démarrage impossible', e),
      );
    }
  }

  /** Copies the account's new games into the library and links or refreshes the account. */
  syncChessCom = (username: string): Promise<number> => {
    const fetchProfile = this.opts.fetchChessComProfile ?? fetchChessComProfile;
    return syncChessCom(
      {
        fetchProfile: (name, limit) => fetchProfile(this.library.serverBase.peek(), name, limit),
        upsertGames: (records) => this.library.upsertGames(records),
        updateSettings: (patch) => this.library.updateSettings(patch),
        now: this.now,
      },
      username,
    );
  };

  dispose(): void {
    for (const stop of this.stops.splice(0)) stop();
    this.library.dispose();
  }

  /** A late result never replaces the analysis of the position now shown. */
  private acceptAnalysis(result: PositionAnalysis): void {
    const shown = this.board.shownNode.peek().fen;
    const live = this.analysis.live.peek();
    if (result.fen === shown || !live || live.fen !== shown) this.analysis.live.value = result;
  }

  /** The settings tab shown first: "Données" when the header's "Hors-ligne" opened them. */
  readonly settingsTab = signal<'board' | 'data'>('board');

  navigateTo = (mode: Mode): void => {
    if (mode === 'settings') this.settingsTab.value = 'board';
    this.nav.navigateTo(mode);
  };

  /** "Hors-ligne" in the header: the server's address and what works without it. */
  openConnection = (): void => {
    this.nav.navigateTo('settings');
    this.settingsTab.value = 'data';
  };

  /** Arrows, Home and End on the analysis board. */
  stepAnalysis = (step: Step): void => {
    if (step === 'start') this.analysis.goToStart();
    else if (step === 'back') this.analysis.goBack();
    else if (step === 'forward') this.analysis.goForward();
    else this.analysis.goToEnd();
  };
  flip = (): void => this.nav.flip();

  toggleSound = (): void => {
    this.library.updateSettings({ muted: !this.settings.peek().muted });
  };

  /** A move made on the board goes to the room, the bot game or the analysis tree. */
  boardMove = (uci: string): void => {
    const mode = this.mode.peek();
    if (mode === 'multiplayer_match') {
      this.room.sendMove(uci);
      return;
    }
    if (mode === 'bot_match') {
      this.bot.playHumanMove(uci);
      return;
    }
    const node = this.analysis.playUci(uci);
    if (node)
      this.playSound(moveSoundFlags(node, this.board.shownTree.peek().getStatus().isCheckmate));
  };

  /** A game listed by the explorer, opened where it reached the explored position. */
  openExplorerGame = (id: string, ply: number): void => {
    const game = this.library.games.peek().find((g) => g.id === id);
    if (!game) return;
    this.openAnalysis(game.pgn, game);
    this.analysis.goToPly(ply);
  };

  openAnalysis = (pgn: string, saved?: SavedGame): void => {
    this.nav.orientation.value = saved?.playerColor ?? 'white';
    this.coach.resetConversation();
    this.analysis.load(pgn, saved);
    this.nav.navigateTo('analysis');
  };

  /** A PGN file from a chooser: stored when readable, then opened for review. */
  importPgnFile = async (file: { text(): Promise<string> }): Promise<void> => {
    const read = await this.analysis.readPgnFile(file);
    if ('error' in read) {
      this.nav.orientation.value = 'white';
      this.coach.resetConversation();
      this.analysis.showLoadError(read.error);
      this.nav.navigateTo('analysis');
      return;
    }
    this.openAnalysis(read.pgn, read.record);
  };

  /**
   * A text pasted on the analysis screen: a FEN sets up that position, a PGN is stored as an
   * imported game and opened as far as its moves can be played. Anything else changes nothing
   * but the message.
   */
  pasteText = (text: string): void => {
    const fen = pastedFen(text);
    if (fen) {
      this.nav.orientation.value = fenTurn(fen);
      this.coach.resetConversation();
      this.analysis.openPosition(fen);
      this.nav.navigateTo('analysis');
      return;
    }
    const read = this.analysis.readPastedGame(text);
    if ('error' in read) {
      this.analysis.error.value = read.error;
      return;
    }
    this.openAnalysis(read.pgn, read.record);
  };

  /** A position of the diagnosis to improve on; an unplayable one changes nothing. */
  openPractice = (entry: PracticeEntry): void => {
    if (!this.analysis.openPractice(entry, this.settings.peek().notation)) return;
    this.nav.orientation.value = entry.playerColor;
    this.coach.resetConversation();
    this.nav.navigateTo('analysis');
  };

  /** "Jouer d'ici": a bot game from the analysed position, the player taking the side to move. */
  playFromHere = (): void => {
    const node = this.analysis.current.peek();
    const side = this.analysis.tree.peek().getStatus().turn;
    this.startBotGame(side, node.fen);
  };

  /** What the coach discusses in the current mode: the board shown and the side advised. */
  coachSituation(): CoachSituation {
    if (this.mode.peek() === 'bot_match') {
      const match = this.bot.match.peek();
      return {
        tree: this.bot.tree.peek(),
        playerColor: match?.humanColor ?? this.orientation.peek(),
      };
    }
    return {
      tree: this.analysis.tree.peek(),
      playerColor: this.orientation.peek(),
      reviewed: this.mode.peek() === 'analysis' ? this.analysis.matchedEntry.peek() : null,
    };
  }

  /** One coach turn about the shown position (the analysis board or the bot game). */
  askCoachQuestion = (question: string, situation: CoachSituation = this.coachSituation()) =>
    askCoachQuestion(
      {
        coach: this.coach,
        settings: () => this.settings.peek(),
        serverBase: () => this.library.serverBase.peek(),
        factsHere: () => isDesktop && !this.settings.peek().serverUrl,
        headers: identificationHeaders,
        apiKey: this.coachKey,
        liveAnalysis: () => this.analysis.live.peek(),
        analyse: async (fen, sans) => {
          const base = this.library.serverBase.peek();
          const signal = new AbortController().signal;
          // Its own slot: the board's next live search must not cancel the coach's.
          const result = await this.request(
            base,
            fen,
            sans,
            COACH_DEPTH,
            LIVE_LINES,
            signal,
            COACH_SLOT,
          );
          this.acceptAnalysis(result);
          return result;
        },
        call: this.opts.coachCall ?? askCoach,
      },
      question,
      situation,
    );

  /** A new game with the settings' bot, from a position when given, or a stored game replayed. */
  startBotGame = (color: Side | 'random', from?: string | SavedGame): void => {
    const s = this.settings.peek();
    const started = this.bot.start(
      { color, elo: s.botElo, playstyle: s.botPlaystyle, timeIdx: s.botTimeIdx },
      from,
    );
    const match = this.bot.match.peek();
    if (!started || !match) return;
    this.nav.orientation.value = match.humanColor;
    this.analysis.remembered.value = NEUTRAL_EVAL;
    this.coach.resetConversation();
    this.nav.navigateTo('bot_match');
  };

  /** Back to the game in memory when it is this one and still runs; otherwise replays it. */
  resumeBotGame = (game: SavedGame): void => {
    const held = this.bot.match.peek();
    if (held && held.id === game.id && this.bot.resultText.peek() === null) {
      this.nav.orientation.value = held.humanColor;
      this.nav.navigateTo('bot_match');
      return;
    }
    this.startBotGame(game.playerColor ?? 'white', game);
  };

  /** "Voir le bilan": the finished game in the analysis board, with its library record. */
  reviewBotGame = (): void => {
    const match = this.bot.match.peek();
    if (!match) return;
    // The record of this very game, made from it: its players' names, the player's side.
    const record = this.bot.record() ?? undefined;
    this.openAnalysis(this.bot.tree.peek().toPgn(), record);
    this.nav.orientation.value = match.humanColor;
  };

  /** "Revanche": the other colour, with the bot and time control now in the settings. */
  rematch = (): void => {
    const match = this.bot.match.peek();
    this.startBotGame(match ? otherSide(match.humanColor) : 'random');
  };

  deleteSavedGame = (id: string): void => this.library.deleteGame(id);

  createRoom = (): void => void this.room.createRoom(this.settings.peek().mpTimeIdx);
  joinRoom = (code: string): void => void this.room.joinRoom(code);

  /** Back to the room screen from elsewhere, the board turned to the player's seat. */
  returnToRoom = (): void => {
    const seat = this.room.state.peek()?.yourColor;
    if (seat === 'white' || seat === 'black') this.nav.orientation.value = seat;
    this.nav.navigateTo('multiplayer_match');
  };

  /** "Voir le bilan" of an online game: its library record, else its bare moves. */
  reviewRoomGame = (): void => {
    const state = this.room.state.peek();
    if (!state) return;
    const { pgn, saved } = reviewSource(state, this.library.games.peek());
    this.openAnalysis(pgn, saved);
  };

  /** Opens the profile behind a player bar. */
  showProfile = (side: Side): void => {
    const info = this.board.bars.peek()[side];
    if (!info.profile) return;
    const profile =
      info.profile.kind === 'own'
        ? buildPublicProfile(this.settings.peek(), this.library.games.peek())
        : info.profile.profile;
    this.shownProfile.value = { name: info.name, profile };
  };

  closeProfile = (): void => {
    this.shownProfile.value = null;
  };
}
