import { Bot, Download, RotateCcw } from 'lucide-preact';
import type { Notation } from '../chess/notation';
import type { Settings } from '../preferences/settings';
import type { EvalTriple } from '../board/evalValue';
import { CoachChat } from '../board/CoachChat';
import type { CoachController } from '../coach/coachController';
import { COACH_SUGGESTIONS } from '../coach/suggestions';
import { Button } from '../ui/Button';
import type { AnalysisController } from './analysisController';
import { AnalysisPanel } from './AnalysisPanel';
import { EngineTab } from './EngineTab';
import { MoveTreeView } from './MoveTreeView';
import { freeText } from './reviewRules';
import { PasteField } from './PasteField';
import { NavigationRow } from './NavigationRow';
import { useEffect } from 'preact/hooks';
import { ExplorerTab, type ExplorerSource } from './ExplorerTab';
import { useNewMoves } from './newMoves';

export interface AnalysisSideProps {
  analysis: AnalysisController;
  coach: CoachController;
  settings: Settings;
  /** The value the evaluation bar shows. */
  shownEval: EvalTriple;
  onImport: (file: File) => void;
  /** `openAnalysis` without a saved game. */
  onOpen: (pgn: string) => void;
  /** A pasted PGN or FEN (the paste field, or Ctrl+V anywhere on the screen). */
  onPaste: (text: string) => void;
  onPlayFromHere: () => void;
  onAsk: (question: string) => void;
  /** "Exporter le PGN": the annotated text saved as a file. */
  onExport: () => void;
  /** The navigation row is in the panel (default), or under the board on a narrow window. */
  navInPanel?: boolean;
  /** The index of the player's games ("Explorateur", "nouveau" marks); none in some tests. */
  explorer?: ExplorerSource;
  /** A move chosen in the explorer, played as a board move. */
  onMove?: (uci: string) => void;
  /** A game listed by the explorer, opened at the position shown. */
  onOpenExplorerGame?: (id: string, ply: number) => void;
}

function MovesTab(p: AnalysisSideProps & { notation: Notation }) {
  const a = p.analysis;
  const fresh = useNewMoves(a.tree.value, a.version.value, p.explorer);
  return (
    <div class="flex flex-col gap-3">
      <MoveTreeView
        tree={a.tree.value}
        review={a.review.value}
        currentId={a.current.value.id}
        notation={p.notation}
        newIds={fresh}
        onSelect={(id) => a.selectNode(id)}
        onEdit={(id, edit) => a.editMove(id, edit)}
      />
      <div class="flex gap-2">
        <Button
          kind="primary"
          class="flex-1"
          icon={<Bot size={16} aria-hidden />}
          onClick={p.onPlayFromHere}
        >
          Jouer d'ici
        </Button>
        <Button
          class="flex-1"
          icon={<RotateCcw size={16} aria-hidden />}
          onClick={() => void a.restart()}
        >
          Recommencer
        </Button>
      </div>
      <Button icon={<Download size={16} aria-hidden />} onClick={p.onExport}>
        Exporter le PGN
      </Button>
    </div>
  );
}

/** Ctrl+V of a PGN or a FEN anywhere on the screen but in a field. */
function useWindowPaste(onPaste: (text: string) => void) {
  useEffect(() => {
    const editable = (t: EventTarget | null) => {
      const el = t as HTMLElement | null;
      return !!el && (el.tagName === 'INPUT' || el.tagName === 'TEXTAREA' || el.isContentEditable);
    };
    // WebKit offers the paste command outside editable text only when "beforepaste" is taken.
    const before = (e: Event) => {
      if (!editable(e.target)) e.preventDefault();
    };
    const paste = (e: ClipboardEvent) => {
      if (editable(e.target)) return;
      const text = e.clipboardData?.getData('text/plain') ?? '';
      if (text.trim() === '') return;
      e.preventDefault();
      onPaste(text);
    };
    window.addEventListener('beforepaste', before);
    window.addEventListener('paste', paste);
    return () => {
      window.removeEventListener('beforepaste', before);
      window.removeEventListener('paste', paste);
    };
  }, [onPaste]);
}

/** The analysis screen's panel, fed from the analysis and coach controllers. */
export function AnalysisSide(p: AnalysisSideProps) {
  const a = p.analysis;
  useWindowPaste(p.onPaste);
  const node = a.current.value;
  const tree = a.tree.value;
  const review = a.review.value;
  const entry = a.matchedEntry.value;
  const live = a.live.value;
  const parent = node.parentId !== null ? tree.getNode(node.parentId) : undefined;
  const notation = p.settings.notation;
  const text = freeText({
    practiceText: a.practiceText.value,
    ply: node.ply,
    move: parent && node.uci ? { fenBefore: parent.fen, uci: node.uci } : null,
    shownEval: p.shownEval,
  });
  return (
    <AnalysisPanel
      review={review}
      loading={a.loading.value}
      progress={a.progress.value}
      deepProgress={a.deepProgress.value}
      error={a.error.value}
      hasMoves={a.hasMoves.value}
      navInPanel={p.navInPanel ?? true}
      players={a.players.value}
      canReview={!review && tree.root.children.length > 0}
      currentPly={node.ply}
      atStart={node.parentId === null}
      atEnd={node.children.length === 0}
      entry={entry}
      freeText={text}
      previewing={a.previewing.value}
      onImport={p.onImport}
      pasteField={
        <PasteField
          value={a.pastedPgn.value}
          onInput={(t) => (a.pastedPgn.value = t)}
          onSubmit={p.onPaste}
        />
      }
      onReview={() => p.onOpen(tree.toPgn())}
      onStart={() => a.goToStart()}
      onBack={() => a.goBack()}
      onForward={() => a.goForward()}
      onEnd={() => a.goToEnd()}
      onPly={(n) => a.goToPly(n)}
      onNextMistake={() => a.nextMistake()}
      onPreview={() => a.togglePreview()}
      onTryBetter={() => a.tryBetterMove()}
      movesTab={<MovesTab {...p} notation={notation} />}
      explorerTab={
        p.explorer && (
          <ExplorerTab
            explorer={p.explorer}
            fen={node.fen}
            notation={notation}
            onPlay={(uci) => (p.onMove ? p.onMove(uci) : a.playUci(uci))}
            onOpenGame={(id, ply) => p.onOpenExplorerGame?.(id, ply)}
          />
        )
      }
      coachTab={
        <CoachChat
          conversation={p.coach}
          suggestions={COACH_SUGGESTIONS[entry ? 'analysis_reviewed' : 'analysis']}
          onAsk={p.onAsk}
        />
      }
      engineTab={
        <EngineTab
          lines={live && live.fen === node.fen ? live.lines : []}
          fen={node.fen}
          notation={notation}
          pasted={a.pastedPgn.value}
          onPaste={(t) => (a.pastedPgn.value = t)}
          onAnalyse={p.onPaste}
        />
      }
    />
  );
}

/** The navigation row on its own, for under the board on a narrow window. */
export function AnalysisNavigation({ analysis: a }: { analysis: AnalysisController }) {
  if (!a.hasMoves.value && !a.loading.value) return null;
  const node = a.current.value;
  return (
    <NavigationRow
      atStart={node.parentId === null}
      atEnd={node.children.length === 0}
      hasReview={a.review.value !== null}
      onStart={() => a.goToStart()}
      onBack={() => a.goBack()}
      onForward={() => a.goForward()}
      onEnd={() => a.goToEnd()}
      onNextMistake={() => a.nextMistake()}
    />
  );
}
