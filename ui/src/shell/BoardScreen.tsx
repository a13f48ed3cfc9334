import { ArrowDownUp } from 'lucide-preact';
import { useEffect } from 'preact/hooks';
import { BoardView } from './board/BoardView';
import type { AppController } from './controllers/app';
import type { Side } from './controllers/navigation';
import { EvalBar } from './EvalBar';
import { materialLead } from './material';
import { AnalysisPanelSlot, BotPanelSlot, RoomPanelSlot } from './PanelSlots';
import { PlayerBar } from './PlayerBar';
import { Card } from './ui/Card';

// Player bars are a little wider than the board, never wider than the column.
const BAR_WIDTH = { width: 'min(calc(var(--pf-board-size) + 42px), 100%)' };

/** Arrow keys step through the analysis, except while typing in a field. */
function useAnalysisKeys(app: AppController, enabled: boolean) {
  useEffect(() => {
    if (!enabled) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'ArrowLeft' && e.key !== 'ArrowRight') return;
      const t = e.target as HTMLElement | null;
      if (t && (t.tagName === 'INPUT' || t.tagName === 'TEXTAREA' || t.tagName === 'SELECT'))
        return;
      e.preventDefault();
      if (e.key === 'ArrowLeft') app.analysis.goBack();
      else app.analysis.goForward();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [app, enabled]);
}

/** The frame shared by the analysis, bot and online screens. */
export function BoardScreen({ app }: { app: AppController }) {
  const mode = app.mode.value;
  const orientation = app.orientation.value;
  const settings = app.settings.value;
  const input = app.board.boardInput.value;
  const material = app.board.material.value;
  const bars = app.board.bars.value;
  const over = app.board.gameOver.value;
  useAnalysisKeys(app, mode === 'analysis');

  const botSide: Side | null =
    mode === 'bot_match' && app.bot.match.value
      ? app.bot.match.value.humanColor === 'white'
        ? 'black'
        : 'white'
      : null;
  const bubble =
    settings.showBotChat && botSide
      ? app.bot.thinking.value
        ? 'Je réfléchis...'
        : app.bot.chatLine.value
      : null;

  const bar = (side: Side) => (
    <PlayerBar
      side={side}
      info={bars[side]}
      active={!over && input.turnColor === side}
      captured={material[side]}
      lead={materialLead(material.balance, side)}
      bubble={side === botSide ? bubble : null}
      onShowProfile={bars[side].profile ? () => app.showProfile(side) : undefined}
    />
  );
  const evalShown = app.board.evalBarShown.value;
  const evaluation = app.board.shownEval.value;

  return (
    <div
      class="mx-auto flex w-full max-w-[1400px] flex-col gap-6 px-4 py-6 lg:flex-row lg:items-start"
      data-testid={`board-screen-${mode}`}
    >
      <div class="flex min-w-0 flex-1 flex-col items-center gap-2">
        <div style={BAR_WIDTH}>{bar(orientation === 'white' ? 'black' : 'white')}</div>
        <div class="flex items-stretch gap-2">
          {evalShown && <EvalBar {...evaluation} orientation={orientation} />}
          <BoardView
            key={String(settings.coordinates)}
            fen={input.fen}
            turnColor={input.turnColor}
            movableColor={input.movableColor}
            orientation={orientation}
            dests={app.board.dests.value}
            lastMove={input.lastMove}
            isCheck={input.isCheck}
            theme={settings.boardTheme}
            coordinates={settings.coordinates}
            showDests={settings.showDests}
            highlightLastMove={settings.highlightLastMove}
            animationMs={settings.animationMs}
            autoQueen={settings.autoQueen}
            autoShapes={app.board.shapes.value}
            onMove={app.boardMove}
          />
        </div>
        <div style={BAR_WIDTH}>{bar(orientation)}</div>
      </div>
      <div class="flex w-full flex-col gap-4 lg:w-[420px] lg:shrink-0">
        <Card class="flex items-center justify-between gap-3 !py-3">
          <span class="truncate text-sm font-semibold text-zinc-200" data-testid="opening-name">
            {app.board.openingName.value ?? 'Position de départ'}
          </span>
          <button
            type="button"
            title="Retourner l'échiquier"
            onClick={app.flip}
            class="inline-flex h-9 w-9 shrink-0 items-center justify-center rounded-xl text-zinc-400 hover:bg-zinc-800 hover:text-zinc-100"
          >
            <ArrowDownUp size={18} aria-hidden />
          </button>
        </Card>
        {mode === 'analysis' && <AnalysisPanelSlot app={app} />}
        {mode === 'bot_match' && <BotPanelSlot app={app} />}
        {mode === 'multiplayer_match' && <RoomPanelSlot app={app} />}
      </div>
    </div>
  );
}
