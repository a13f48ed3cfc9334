// One question to the coach from wherever the board is shown (analysis or bot game): gathers
// what is known for certain about the shown position, asks the configured provider and checks
// the answer, then appends it to the conversation.
import type { PositionAnalysis } from '../chess/engine';
import type { MoveTree } from '../chess/tree';
import { failureText } from '../common/failureText';
import type { CoachApiKey } from './apiKey';
import type { CoachController } from './coachController';
import {
  coachProviderConfig,
  factsCoachTurn,
  runCoachTurn,
  type CoachCall,
  type CoachSettings,
} from './dialogue';
import { DEFAULT_CLOUD_URL, DEFAULT_COACH_SERVER, DEFAULT_OLLAMA_URL } from './providers';
import { shownPositionOf, type CoachEngineLine, type ReviewedMove } from './turnContext';

/** Where the question is asked: the shown tree, the side advised, the reviewed move if any. */
export interface CoachSituation {
  tree: MoveTree;
  playerColor: 'white' | 'black';
  /** The review entry of the shown move (analysis with a review only). */
  reviewed?: ReviewedMove | null;
}

export interface CoachTurnDeps {
  coach: CoachController;
  settings: () => CoachSettings;
  serverBase: () => string;
  headers: () => Record<string, string>;
  apiKey: CoachApiKey;
  /** The latest engine result of the board, whichever position it was for. */
  liveAnalysis: () => PositionAnalysis | null;
  /** Depth 12, 3 lines; the result also becomes the board's analysis. */
  analyse: (fen: string, movesSan: readonly string[]) => Promise<PositionAnalysis>;
  /** The configured provider's transport. */
  call: CoachCall;
  /**
   * True when the companion-server mode has no server of the user's own to ask (the desktop
   * with no address set): the coach then answers from the facts on this machine, offline.
   */
  factsHere?: () => boolean;
}

export const FALLBACK_NOTE = 'Réponse tirée des faits calculés sur l’échiquier\u00a0:';
const UNREADABLE_REPLY = 'Le coach a répondu dans un format illisible.';
export const COACH_FAILED =
  "Le coach n'a pas pu répondre (erreur inattendue). Réessaie ; si cela continue, choisis un autre mode de coach dans les paramètres.";

/** The address a provider failure names, so the user knows what to check. */
function providerAddress(settings: CoachSettings, serverBase: string): string {
  switch (settings.aiMode) {
    case 'server_dave':
      return serverBase || DEFAULT_COACH_SERVER;
    case 'local_ollama':
      return settings.localOllamaUrl || DEFAULT_OLLAMA_URL;
    default:
      return settings.byokBaseUrl || DEFAULT_CLOUD_URL;
  }
}

async function engineLine(
  deps: CoachTurnDeps,
  fen: string,
  pathSan: readonly string[],
): Promise<CoachEngineLine | undefined> {
  const live = deps.liveAnalysis();
  if (live && live.fen === fen) return live.lines[0];
  try {
    return (await deps.analyse(fen, pathSan)).lines[0];
  } catch {
    return undefined;
  }
}

/**
 * Runs one turn of the dialogue with `question` (trimmed, not empty). Does nothing while an
 * answer is awaited; a reset meanwhile drops the answer.
 */
export function askCoachQuestion(
  deps: CoachTurnDeps,
  question: string,
  situation: CoachSituation,
): Promise<void> {
  const shown = shownPositionOf(situation.tree);
  const reviewed = situation.reviewed ?? undefined;
  return deps.coach.ask(question, async (history) => {
    const line = reviewed ? undefined : await engineLine(deps, shown.fen, shown.pathSan);
    const settings = deps.settings();
    const base = deps.serverBase();
    const config = coachProviderConfig(settings, base, deps.headers(), deps.apiKey.value);
    const input = {
      shown,
      playerColor: situation.playerColor,
      question,
      history,
      ...(reviewed ? { reviewed } : {}),
      ...(line ? { line } : {}),
    };
    if (settings.aiMode === 'server_dave' && deps.factsHere?.()) return factsCoachTurn(input);
    try {
      return await runCoachTurn(input, config, deps.call);
    } catch (e) {
      let why: string;
      if (e instanceof SyntaxError) {
        console.error('Réponse du coach illisible', e);
        why = UNREADABLE_REPLY;
      } else {
        const where = providerAddress(settings, base);
        why =
          failureText(
            e,
            `Le coach est injoignable (${where}). Vérifie l'adresse dans les paramètres.`,
          ) || COACH_FAILED;
      }
      // The facts coach needs nothing outside: one line says why, then its answer.
      return `${why} ${FALLBACK_NOTE}\n\n${factsCoachTurn(input)}`;
    }
  });
}
