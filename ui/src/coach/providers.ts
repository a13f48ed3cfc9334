// The coach's providers as the coach sees them: their settings, their defaults, the messages sent
// to a model and the answer written from the facts when none is asked.
import { factsCoachAnswer } from './factsCoach';
import { buildCoachPrompt, type CoachRequest } from './prompt';

export type CoachMode = 'server_dave' | 'local_ollama' | 'byok_cloud' | 'disabled';

export interface CoachProviderConfig {
  mode: CoachMode | string;
  serverBaseUrl?: string;
  /** Identification headers for the companion server only. */
  headers?: Record<string, string>;
  localOllamaUrl?: string;
  localModel?: string;
  byokBaseUrl?: string;
  byokModel?: string;
  /** Held in memory only; sent to the configured cloud address and nowhere else. */
  byokApiKey?: string;
}

export interface CoachReply {
  provider: string;
  model: string;
  explanation: string;
}

export const DEFAULT_COACH_SERVER = 'http://127.0.0.1:4100';
export const DEFAULT_OLLAMA_URL = 'http://127.0.0.1:11434';
export const DEFAULT_OLLAMA_MODEL = 'qwen3.5:9b';
export const DEFAULT_CLOUD_URL = 'https://api.openai.com/v1';
export const DEFAULT_CLOUD_MODEL = 'gpt-4o-mini';

/** The prompt as chat messages, for the model providers. */
export function chatMessages(req: CoachRequest) {
  const prompt = buildCoachPrompt(req);
  return [
    { role: 'system', content: prompt.system },
    { role: 'user', content: prompt.user },
  ];
}

/** Providers whose answer is written from the facts, not by a model. */
export const FACTS_PROVIDERS: readonly string[] = ['disabled', 'pawnforge'];

/** The answer written from the facts alone, with no provider asked. */
export function disabledReply(req: CoachRequest): CoachReply {
  return { provider: 'disabled', model: 'stockfish-only', explanation: factsCoachAnswer(req).text };
}
