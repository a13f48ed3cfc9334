// One coach turn: ask, check the answer against the board, ask once more when it invents
// pieces or moves, and fall back on the verified facts when it still does.
import { findFalseClaims } from './claims';
import { factsCoachAnswer } from './factsCoach';
import { FACTS_PROVIDERS, type CoachProviderConfig, type CoachReply } from './providers';
import type { CoachRequest } from './prompt';
import { buildTurnContext, QUESTION_LIMIT, type CoachTurnInput } from './turnContext';

export { buildPlan, buildTurnContext, reviewedMoveAt, shownPositionOf } from './turnContext';

export type CoachCall = (req: CoachRequest, config: CoachProviderConfig) => Promise<CoachReply>;

/** Settings fields the coach reads. */
export interface CoachSettings {
  aiMode: string;
  localOllamaUrl?: string;
  localModel?: string;
  byokBaseUrl?: string;
  byokModel?: string;
}

export function coachProviderConfig(
  settings: CoachSettings,
  serverBaseUrl: string,
  headers: Record<string, string>,
  byokApiKey: string,
): CoachProviderConfig {
  return {
    mode: settings.aiMode,
    serverBaseUrl,
    headers,
    localOllamaUrl: settings.localOllamaUrl,
    localModel: settings.localModel,
    byokBaseUrl: settings.byokBaseUrl,
    byokModel: settings.byokModel,
    byokApiKey,
  };
}

export const FACTS_FALLBACK_TITLE = 'Voici ce qui est sûr dans cette position\u00a0:';

export function reaskQuestion(question: string, claims: readonly string[]): string {
  const text = `${question}\n(Ta réponse précédente citait des éléments faux : ${claims.join(', ')}. Recommence sans eux.)`;
  return text.slice(0, QUESTION_LIMIT);
}

export function factsFallback(facts: readonly string[]): string {
  return [FACTS_FALLBACK_TITLE, ...facts.map((f) => `• ${f}`)].join('\n');
}

function explanationOf(reply: CoachReply): string {
  const text = (reply as Partial<CoachReply> | null)?.explanation;
  if (typeof text !== 'string') throw new Error('Réponse du coach illisible.');
  return text;
}

/**
 * The coach's answer text for one question. Provider failures are thrown as they come; the
 * conversation turns them into the coach's reply.
 */
export async function runCoachTurn(
  input: CoachTurnInput,
  config: CoachProviderConfig,
  call: CoachCall,
): Promise<string> {
  const ctx = buildTurnContext(input);
  const first = await call(ctx.request, config);
  // Written from the facts already: nothing to check, and it names the best move itself.
  if (FACTS_PROVIDERS.includes(first.provider)) return explanationOf(first);
  let answer = explanationOf(first);
  let claims = findFalseClaims(answer, ctx.fen, ctx.evidence);
  if (claims.length > 0) {
    const again = { ...ctx.request, question: reaskQuestion(input.question, claims) };
    answer = explanationOf(await call(again, config));
    claims = findFalseClaims(answer, ctx.fen, ctx.evidence);
  }
  let text = claims.length > 0 ? factsFallback(ctx.facts) : answer;
  if (ctx.bestText !== undefined) text += `\n\nStockfish conseille : ${ctx.bestText}.`;
  return text;
}

/** The facts coach's answer for the same turn, for when the configured provider fails. */
export function factsCoachTurn(input: CoachTurnInput): string {
  return factsCoachAnswer(buildTurnContext(input).request).text;
}
