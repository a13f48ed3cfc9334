import { afterEach, describe, expect, it } from 'vitest';
import type { CoachRequest } from '../coach/prompt';
import { buildCoachPrompt } from '../coach/prompt';
import type { CoachProviderConfig } from '../coach/providers';
import { askCoach } from './coachProviders';
import { startFakeProviders, type FakeProviders } from '../coach/testing/fakeProviders';

const REQ: CoachRequest = {
  fen: 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1',
  bestMoveSan: 'c5',
  question: 'Quel est mon plan ?',
  playerColor: 'black',
};
const KEY = 'sk-test-4f9a';

let services: FakeProviders[] = [];
async function serve(...options: Parameters<typeof startFakeProviders>) {
  const s = await startFakeProviders(...options);
  services.push(s);
  return s;
}
afterEach(async () => {
  await Promise.all(services.map((s) => s.close()));
  services = [];
});

const bodyOf = (s: FakeProviders, i = 0) => JSON.parse(s.seen[i].body) as Record<string, unknown>;

describe('askCoach, disabled', () => {
  it('answers the question from the facts without any request', async () => {
    const reply = await askCoach(
      {
        fen: REQ.fen,
        question: 'Quel est le meilleur coup ?',
        bestMoveSan: 'Nf3',
        bestMoveText: 'Le cavalier g1 va en f3',
      },
      { mode: 'disabled' },
    );
    expect(reply).toEqual({
      provider: 'disabled',
      model: 'stockfish-only',
      explanation:
        'Le meilleur coup selon Stockfish\u00a0: le cavalier g1 va en f3. Joue-le, puis regarde ce que ton adversaire peut répondre.',
    });
  });
});

describe('askCoach, companion server', () => {
  it('posts the request itself with the identification headers', async () => {
    const s = await serve({ replies: ['Développe ton cavalier.'] });
    const config: CoachProviderConfig = {
      mode: 'server_dave',
      serverBaseUrl: `${s.base}/`,
      headers: { 'X-PF-Client': 'a'.repeat(24), 'X-PF-Version': '0.5.1' },
      byokApiKey: KEY,
    };
    const reply = await askCoach(REQ, config);
    expect(reply).toEqual({
      provider: 'server_dave',
      model: 'coach-1',
      explanation: 'Développe ton cavalier.',
    });
    const [seen] = s.seen;
    expect(seen.path).toBe('/api/coach/explain');
    expect(seen.headers['content-type']).toBe('application/json');
    expect(seen.headers['x-pf-client']).toBe('a'.repeat(24));
    expect(seen.headers.authorization).toBeUndefined();
    expect(JSON.parse(seen.body)).toEqual(REQ);
    expect(seen.body).not.toContain(KEY);
  });

  it('fails with the status', async () => {
    const s = await serve({ status: 502 });
    await expect(askCoach(REQ, { mode: 'server_dave', serverBaseUrl: s.base })).rejects.toThrow(
      'Erreur serveur Coach IA (502)',
    );
  });
});

describe('askCoach, local Ollama', () => {
  it('sends the prompt as a non-streamed chat and trims the answer', async () => {
    const s = await serve({ replies: ['  Joue c5 pour contester le centre.\n'] });
    const reply = await askCoach(REQ, {
      mode: 'local_ollama',
      localOllamaUrl: `${s.base}/`,
      localModel: 'mistral:7b',
      headers: { 'X-PF-Client': 'a'.repeat(24) },
    });
    expect(reply).toEqual({
      provider: 'local_ollama',
      model: 'mistral:7b',
      explanation: 'Joue c5 pour contester le centre.',
    });
    const prompt = buildCoachPrompt(REQ);
    expect(s.seen[0].path).toBe('/api/chat');
    expect(s.seen[0].headers['x-pf-client']).toBeUndefined();
    expect(bodyOf(s)).toEqual({
      model: 'mistral:7b',
      stream: false,
      think: false,
      messages: [
        { role: 'system', content: prompt.system },
        { role: 'user', content: prompt.user },
      ],
    });
  });

  it('uses the default model when none is set', async () => {
    const s = await serve({ ollamaModels: ['qwen3.5:9b'] });
    const reply = await askCoach(REQ, {
      mode: 'local_ollama',
      localOllamaUrl: s.base,
      localModel: '',
    });
    expect([reply.model, bodyOf(s).model]).toEqual(['qwen3.5:9b', 'qwen3.5:9b']);
  });

  it('says so when the reply carries no content', async () => {
    const s = await serve({ replies: [null] });
    const reply = await askCoach(REQ, { mode: 'local_ollama', localOllamaUrl: s.base });
    expect(reply.explanation).toBe("Aucune réponse d'Ollama.");
  });

  it('names the address and the status when Ollama refuses', async () => {
    const s = await serve({ ollamaModels: ['llama3'] });
    await expect(
      askCoach(REQ, { mode: 'local_ollama', localOllamaUrl: `${s.base}/`, localModel: 'absent' }),
    ).rejects.toThrow(`Ollama local injoignable sur ${s.base} (404)`);
  });

  it('passes on the connection failure when nothing listens', async () => {
    const s = await serve();
    await s.close();
    services = [];
    await expect(askCoach(REQ, { mode: 'local_ollama', localOllamaUrl: s.base })).rejects.toThrow();
  });
});

describe('askCoach, cloud with the user’s key', () => {
  it('sends the key as a bearer token to the configured address only', async () => {
    const s = await serve({ cloudKey: KEY, replies: [' Le coup c5 conteste d4. '] });
    const reply = await askCoach(REQ, {
      mode: 'byok_cloud',
      byokBaseUrl: `${s.base}/v1/`,
      byokModel: 'gpt-4.1-mini',
      byokApiKey: KEY,
      headers: { 'X-PF-Client': 'a'.repeat(24) },
    });
    expect(reply).toEqual({
      provider: 'byok_cloud',
      model: 'gpt-4.1-mini',
      explanation: 'Le coup c5 conteste d4.',
    });
    const [seen] = s.seen;
    expect(seen.path).toBe('/v1/chat/completions');
    expect(seen.headers.authorization).toBe(`Bearer ${KEY}`);
    expect(seen.headers['x-pf-client']).toBeUndefined();
    const body = bodyOf(s);
    expect([body.model, body.temperature, (body.messages as unknown[]).length]).toEqual([
      'gpt-4.1-mini',
      0.4,
      2,
    ]);
    expect(seen.body).not.toContain(KEY);
  });

  it('sends no Authorization header at all with an empty key, and reports the refusal', async () => {
    const s = await serve({ cloudKey: KEY });
    await expect(
      askCoach(REQ, { mode: 'byok_cloud', byokBaseUrl: `${s.base}/v1`, byokApiKey: '' }),
    ).rejects.toThrow('Erreur API Cloud (401)');
    expect(s.seen[0].headers).not.toHaveProperty('authorization');
    expect(bodyOf(s).model).toBe('gpt-4o-mini');
  });

  it('does not follow a redirect that would carry the key elsewhere', async () => {
    const elsewhere = await serve();
    const s = await serve({ redirectTo: elsewhere.base });
    await expect(
      askCoach(REQ, { mode: 'byok_cloud', byokBaseUrl: `${s.base}/v1`, byokApiKey: KEY }),
    ).rejects.toThrow();
    expect(elsewhere.seen).toEqual([]);
  });

  it('says so when the reply has no choice', async () => {
    const s = await serve({ replies: [null] });
    const reply = await askCoach(REQ, { mode: 'byok_cloud', byokBaseUrl: `${s.base}/v1` });
    expect(reply.explanation).toBe('Aucune réponse du modèle Cloud.');
  });

  it('fails with the parser’s text on a body that is not JSON', async () => {
    const s = await serve({ rawBody: '<html>Portail captif</html>' });
    await expect(askCoach(REQ, { mode: 'byok_cloud', byokBaseUrl: s.base })).rejects.toThrow(
      SyntaxError,
    );
    await expect(askCoach(REQ, { mode: 'local_ollama', localOllamaUrl: s.base })).rejects.toThrow(
      SyntaxError,
    );
  });
});
