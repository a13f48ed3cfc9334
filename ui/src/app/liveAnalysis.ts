import { computed, effect, untracked, type ReadonlySignal } from '@preact/signals';
import type { PositionAnalysis } from '../chess/engine';
import type { Mode } from './navigation';

export const ANALYSIS_DEPTH = 13;
export const BOT_GAME_DEPTH = 10;
export const LIVE_LINES = 3;
/** A coach question or a hint about a position with no analysis yet. */
export const COACH_DEPTH = 12;

/**
 * Depth of the live analysis for the shown position, or null when none runs. While the
 * local engine reviews a game (`localReview`), the board waits: the engine takes one search
 * at a time, and a deeper search of the shown position would hold up every verdict.
 */
export function liveAnalysisDepth(
  mode: Mode,
  bot: { exists: boolean; finished: boolean; humanToMove: boolean },
  localReviewRunning = false,
): number | null {
  if (mode === 'analysis') return localReviewRunning ? null : ANALYSIS_DEPTH;
  if (mode === 'bot_match' && bot.exists && !bot.finished && bot.humanToMove) return BOT_GAME_DEPTH;
  return null;
}

export type AnalysisRequest = (
  base: string,
  fen: string,
  movesSan: readonly string[],
  depth: number,
  multipv: number,
  signal: AbortSignal,
  slot: string,
) => Promise<PositionAnalysis>;

/** The live analysis's slot in the host's engine queue: each request replaces the last. */
export const LIVE_SLOT = 'live';
/** The coach's own search of a position the board has no analysis for yet. */
export const COACH_SLOT = 'coach';

export interface LiveAnalysisOptions {
  fen: ReadonlySignal<string>;
  mode: ReadonlySignal<Mode>;
  base: ReadonlySignal<string>;
  depth: ReadonlySignal<number | null>;
  /** Lines asked for (the "Moteur" setting in analysis); LIVE_LINES when absent. */
  lines?: ReadonlySignal<number>;
  sanPath: () => readonly string[];
  request: AnalysisRequest;
  /** Runs on every change of what is analysed, before any new request (clears bot hints). */
  onChange: () => void;
  onResult: (analysis: PositionAnalysis) => void;
}

/**
 * Asks for an analysis of the shown position whenever the position, the mode, the server
 * address or the depth changes. The previous request is aborted: a server request stops, and
 * a local search is replaced in the host's engine queue by the next one of `LIVE_SLOT` (if the
 * view is left, it finishes and its result is ignored by the FEN check). Failures are silent.
 * Returns the function that stops watching.
 */
export function watchLiveAnalysis(o: LiveAnalysisOptions): () => void {
  // One key string, so unrelated signal changes never start a new request.
  const key = computed(
    () => `${o.mode.value}|${o.base.value}|${o.depth.value}|${o.lines?.value}|${o.fen.value}`,
  );
  let abort: AbortController | null = null;
  const stop = effect(() => {
    void key.value;
    untracked(() => {
      abort?.abort();
      abort = null;
      o.onChange();
      const depth = o.depth.value;
      if (depth === null) return;
      const controller = new AbortController();
      abort = controller;
      const { signal } = controller;
      const lines = o.lines?.value ?? LIVE_LINES;
      o.request(o.base.value, o.fen.value, o.sanPath(), depth, lines, signal, LIVE_SLOT).then(
        (analysis) => o.onResult(analysis),
        () => {},
      );
    });
  });
  return () => {
    stop();
    abort?.abort();
  };
}
