import type { ReadonlySignal } from '@preact/signals';
import { ArrowDownUp, Keyboard } from 'lucide-preact';
import type { ComponentChildren } from 'preact';
import { useCallback, useEffect, useState } from 'preact/hooks';
import type { Side } from '../chess/side';
import type { Settings } from '../preferences/settings';
import { Card } from '../ui/Card';
import type { BoardInput, BoardMode } from './boardInputs';
import { boardKeyAction, type Step } from './boardKeys';
import { KeyHelpCard } from './KeyHelpCard';
import { BoardView } from './BoardView';
import { EvalBar } from './EvalBar';
import type { EvalTriple } from './evalValue';
import { materialLead, type CapturedMaterial } from './material';
import { PlayerBar } from './PlayerBar';
import type { PlayerBarInfo } from './playerBarInfo';
import type { BoardShape } from './shapes';

// Player bars are a little wider than the board, never wider than the column.
const BAR_WIDTH = { width: 'min(calc(var(--pf-board-size) + 42px), 100%)' };

/** What the board screens read; the app's board state provides it. */
export interface BoardScreenModel {
  boardInput: ReadonlySignal<BoardInput>;
  material: ReadonlySignal<CapturedMaterial>;
  bars: ReadonlySignal<Record<Side, PlayerBarInfo>>;
  gameOver: ReadonlySignal<boolean>;
  evalBarShown: ReadonlySignal<boolean>;
  shownEval: ReadonlySignal<EvalTriple>;
  dests: ReadonlySignal<Map<string, string[]>>;
  shapes: ReadonlySignal<readonly BoardShape[]>;
  openingName: ReadonlySignal<string | null>;
}

export interface BoardScreenProps {
  mode: BoardMode;
  orientation: Side;
  settings: Settings;
  board: BoardScreenModel;
  /** The bot's side and what its bubble says, in a bot game. */
  botSide: Side | null;
  bubble: string | null;
  /** Each side's clock display, when the game has clocks. */
  clocks?: Partial<Record<Side, ComponentChildren>>;
  /** Changes when the board must drop a move it drew that the game did not take. */
  syncKey?: number;
  /** The mode's side panel. */
  panel: ComponentChildren;
  /** Shown right under the board (the analysis steps on a narrow window). */
  underBoard?: ComponentChildren;
  onMove: (uci: string) => void;
  onFlip: () => void;
  onShowProfile: (side: Side) => void;
  /** Steps through the game with the arrows, Home and End; absent where they do nothing. */
  onStep?: (step: Step) => void;
}

/** The board screen's keys (see boardKeys), except while typing in a field. */
function useBoardKeys(
  onStep: ((step: Step) => void) | undefined,
  onFlip: () => void,
  onHelp: () => void,
) {
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const action = boardKeyAction(e, onStep !== undefined);
      if (action === null) return;
      e.preventDefault();
      if (action === 'flip') onFlip();
      else if (action === 'help') onHelp();
      else onStep?.(action);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onStep, onFlip, onHelp]);
}

/** The frame shared by the analysis, bot and online screens. */
export function BoardScreen(props: BoardScreenProps) {
  const { mode, orientation, settings, board, botSide, bubble } = props;
  const input = board.boardInput.value;
  const material = board.material.value;
  const bars = board.bars.value;
  const over = board.gameOver.value;
  const [help, setHelp] = useState(false);
  const showHelp = useCallback(() => setHelp(true), []);
  useBoardKeys(props.onStep, props.onFlip, showHelp);

  const bar = (side: Side) => (
    <PlayerBar
      side={side}
      info={bars[side]}
      active={!over && input.turnColor === side}
      captured={material[side]}
      lead={materialLead(material.balance, side)}
      bubble={side === botSide ? bubble : null}
      clock={props.clocks?.[side]}
      onShowProfile={bars[side].profile ? () => props.onShowProfile(side) : undefined}
    />
  );
  const evalShown = board.evalBarShown.value;
  const evaluation = board.shownEval.value;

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
            dests={board.dests.value}
            lastMove={input.lastMove}
            isCheck={input.isCheck}
            theme={settings.boardTheme}
            coordinates={settings.coordinates}
            showDests={settings.showDests}
            highlightLastMove={settings.highlightLastMove}
            animationMs={settings.animationMs}
            autoQueen={settings.autoQueen}
            autoShapes={board.shapes.value}
            onMove={props.onMove}
            syncKey={props.syncKey}
          />
        </div>
        <div style={BAR_WIDTH}>{bar(orientation)}</div>
        {props.underBoard && <div style={BAR_WIDTH}>{props.underBoard}</div>}
      </div>
      <div class="flex w-full flex-col gap-4 lg:w-[420px] lg:shrink-0">
        <Card class="flex items-center justify-between gap-3 !py-3">
          <span class="truncate text-sm font-semibold text-zinc-200" data-testid="opening-name">
            {board.openingName.value ?? 'Position de départ'}
          </span>
          <button
            type="button"
            title="Raccourcis clavier (?)"
            onClick={showHelp}
            class="ml-auto inline-flex h-9 w-9 shrink-0 items-center justify-center rounded-xl text-zinc-400 hover:bg-zinc-800 hover:text-zinc-100"
          >
            <Keyboard size={18} aria-hidden />
          </button>
          <button
            type="button"
            title="Retourner l'échiquier"
            onClick={props.onFlip}
            class="inline-flex h-9 w-9 shrink-0 items-center justify-center rounded-xl text-zinc-400 hover:bg-zinc-800 hover:text-zinc-100"
          >
            <ArrowDownUp size={18} aria-hidden />
          </button>
        </Card>
        {props.panel}
      </div>
      {help && <KeyHelpCard steps={props.onStep !== undefined} onClose={() => setHelp(false)} />}
    </div>
  );
}
