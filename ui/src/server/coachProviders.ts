// The coach's transports: the companion server, a local Ollama, or a cloud API with the user's
// key. What is asked and how a reply reads are the coach's own (coach/providers.ts).
import type { CoachRequest } from '../coach/prompt';
import {
  chatMessages,
  DEFAULT_CLOUD_MODEL,
  DEFAULT_CLOUD_URL,
  DEFAULT_COACH_SERVER,
  DEFAULT_OLLAMA_MODEL,
  DEFAULT_OLLAMA_URL,
  disabledReply,
  type CoachProviderConfig,
  type CoachReply,
} from '../coach/providers';
import { addressOf, fetchOrExplain, serverUnreachable, trimBase } from './client';

const ok = (status: number) => status >= 200 && status <= 299;

async function askServer(req: CoachRequest, config: CoachProviderConfig): Promise<CoachReply> {
  const base = trimBase(config.serverBaseUrl || DEFAULT_COACH_SERVER);
  const res = await fetchOrExplain(
    `${base}/api/coach/explain`,
    {
      method: 'POST',
      headers: { ...config.headers, 'Content-Type': 'application/json' },
      body: JSON.stringify(req),
    },
    serverUnreachable,
  );
  if (!ok(res.status)) throw new Error(`Erreur serveur Coach IA (${res.status})`);
  return (await res.json()) as CoachReply;
}

async function askOllama(req: CoachRequest, config: CoachProviderConfig): Promise<CoachReply> {
  const base = trimBase(config.localOllamaUrl || DEFAULT_OLLAMA_URL);
  const model = config.localModel || DEFAULT_OLLAMA_MODEL;
  const res = await fetchOrExplain(
    `${base}/api/chat`,
    {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ model, stream: false, think: false, messages: chatMessages(req) }),
    },
    () => `Ollama local injoignable sur ${base}. Vérifie qu’il est lancé.`,
  );
  if (!ok(res.status)) throw new Error(`Ollama local injoignable sur ${base} (${res.status})`);
  const data = (await res.json()) as { message?: { content?: unknown } } | null;
  const content = data?.message?.content;
  const explanation = typeof content === 'string' ? content.trim() : '';
  return {
    provider: 'local_ollama',
    model,
    explanation: explanation || "Aucune réponse d'Ollama.",
  };
}

async function askCloud(req: CoachRequest, config: CoachProviderConfig): Promise<CoachReply> {
  const base = trimBase(config.byokBaseUrl || DEFAULT_CLOUD_URL);
  const model = config.byokModel || DEFAULT_CLOUD_MODEL;
  const key = config.byokApiKey ?? '';
  const headers: Record<string, string> = { 'Content-Type': 'application/json' };
  if (key !== '') headers.Authorization = `Bearer ${key}`;
  const res = await fetchOrExplain(
    `${base}/chat/completions`,
    {
      method: 'POST',
      headers,
      body: JSON.stringify({ model, temperature: 0.4, messages: chatMessages(req) }),
      // A redirect would carry the key to an address the user never configured.
      redirect: key !== '' ? 'error' : 'follow',
    },
    (url) => `API Cloud injoignable (${addressOf(url)}). Vérifie son adresse et la connexion.`,
  );
  if (!ok(res.status)) throw new Error(`Erreur API Cloud (${res.status})`);
  const data = (await res.json()) as { choices?: { message?: { content?: unknown } }[] } | null;
  const content = data?.choices?.[0]?.message?.content;
  const explanation = typeof content === 'string' ? content.trim() : '';
  return {
    provider: 'byok_cloud',
    model,
    explanation: explanation || 'Aucune réponse du modèle Cloud.',
  };
}

/** One question to the configured provider; at most one HTTP request, never retried. */
export function askCoach(req: CoachRequest, config: CoachProviderConfig): Promise<CoachReply> {
  switch (config.mode) {
    case 'disabled':
      return Promise.resolve(disabledReply(req));
    case 'server_dave':
      return askServer(req, config);
    case 'local_ollama':
      return askOllama(req, config);
    default:
      return askCloud(req, config);
  }
}
