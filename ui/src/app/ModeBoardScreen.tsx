import { AnalysisNavigation, AnalysisSide } from '../analysis/AnalysisSide';
import { downloadText } from '../platform/backupFiles';
import { useMediaQuery, WIDE_LAYOUT } from '../ui/useMediaQuery';
import { BoardScreen } from '../board/BoardScreen';
import type { BoardMode } from '../board/boardInputs';
import type { Side } from '../chess/side';
import { botClocks } from '../play/BotClocks';
import { BotCoachCard } from '../play/BotCoachCard';
import { BotPanel } from '../play/BotPanel';
import { roomClocks } from '../rooms/RoomClocks';
import { RoomPanel } from '../rooms/RoomPanel';
import type { AppController } from './appController';

/** The board screen of the current mode, fed from the app's controllers. */
export function ModeBoardScreen({ app, mode }: { app: AppController; mode: BoardMode }) {
  const settings = app.settings.value;
  // On a narrow window the review's steps sit right under the board, not below the panel.
  const wide = useMediaQuery(WIDE_LAYOUT);
  const match = app.bot.match.value;
  const botSide: Side | null =
    mode === 'bot_match' && match ? (match.humanColor === 'white' ? 'black' : 'white') : null;
  const bubble =
    settings.showBotChat && botSide
      ? app.bot.thinking.value
        ? 'Je réfléchis...'
        : app.bot.chatLine.value
      : null;
  const slot = { sans: app.board.sanPath.value, notation: settings.notation };
  const panel =
    mode === 'analysis' ? (
      <AnalysisSide
        analysis={app.analysis}
        coach={app.coach}
        settings={settings}
        shownEval={app.board.shownEval.value}
        onImport={(file) => void app.importPgnFile(file)}
        onOpen={(pgn) => app.openAnalysis(pgn)}
        onPaste={app.pasteText}
        onPlayFromHere={app.playFromHere}
        onAsk={(q) => void app.askCoachQuestion(q)}
        onExport={() => {
          const { name, text } = app.analysis.exportPgn();
          downloadText(name, text, 'application/x-chess-pgn');
        }}
        navInPanel={wide}
        explorer={app.explorer}
        onMove={app.boardMove}
        onOpenExplorerGame={app.openExplorerGame}
      />
    ) : mode === 'bot_match' ? (
      <BotPanel
        bot={app.bot}
        {...slot}
        onReview={app.reviewBotGame}
        onRematch={app.rematch}
        coach={
          <BotCoachCard conversation={app.coach} onAsk={(q) => void app.askCoachQuestion(q)} />
        }
      />
    ) : (
      <RoomPanel room={app.room} {...slot} onReview={app.reviewRoomGame} />
    );
  return (
    <BoardScreen
      mode={mode}
      orientation={app.orientation.value}
      settings={settings}
      board={app.board}
      botSide={botSide}
      bubble={bubble}
      clocks={
        mode === 'multiplayer_match'
          ? roomClocks(app.room)
          : mode === 'bot_match'
            ? botClocks(app.bot)
            : undefined
      }
      syncKey={mode === 'multiplayer_match' ? app.room.boardSync.value : undefined}
      panel={panel}
      underBoard={
        mode === 'analysis' && !wide ? <AnalysisNavigation analysis={app.analysis} /> : undefined
      }
      onMove={app.boardMove}
      onFlip={app.flip}
      onShowProfile={app.showProfile}
      onStep={mode === 'analysis' ? app.stepAnalysis : undefined}
    />
  );
}
