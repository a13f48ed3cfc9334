import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { PositionAnalysis } from '../chess/engine';
import type { CoachRequest } from '../coach/prompt';
import { startFakeProviders, type FakeProviders } from '../coach/testing/fakeProviders';
import { resetStoreForTests } from '../platform/store';
import { deferred, reviewOf } from '../analysis/testing/reviewFixture';
import { AppController, type AppOptions } from './appController';

const AFTER_E4_E5 = 'rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2';

/** The engine's view of 1.e4 e5: the knight comes out. */
const analysisOf = (fen: string): PositionAnalysis => ({
  fen,
  turn: 'white',
  evalCpWhite: 30,
  mateWhite: null,
  winPercentWhite: 52.8,
  opening: null,
  lines: [
    {
      multipv: 1,
      evalCpWhite: 30,
      mateWhite: null,
      bestUci: 'g1f3',
      bestSan: 'Nf3',
      pvUci: ['g1f3', 'b8c6', 'f1b5'],
      pvSan: ['Nf3', 'Nc6', 'Bb5'],
    },
  ],
});

let fake: FakeProviders | null = null;
let app: AppController | null = null;
const asked: { fen: string; depth: number }[] = [];

function start(opts: Partial<AppOptions> = {}) {
  app = new AppController({
    address: { search: '', dropQuery() {} },
    // The board's live analysis never answers here: the coach must ask for its own.
    requestAnalysis: (_base, fen, _sans, depth) => {
      asked.push({ fen, depth });
      return depth === 12 ? Promise.resolve(analysisOf(fen)) : new Promise(() => {});
    },
    requestReview: () => new Promise(() => {}),
    healthCheck: async () => false,
    playSound: () => {},
    applySoundSettings: () => {},
    ...opts,
  });
  app.start();
  app.navigateTo('analysis');
  app.boardMove('e2e4');
  app.boardMove('e7e5');
  return app;
}

const coachTexts = (a: AppController) => a.coach.messages.value.map((m) => `${m.role}: ${m.text}`);

beforeEach(() => {
  localStorage.clear();
  resetStoreForTests();
  asked.length = 0;
});
afterEach(async () => {
  app?.dispose();
  app = null;
  await fake?.close();
  fake = null;
  vi.restoreAllMocks();
});

describe('askCoachQuestion', () => {
  it('asks once more when the answer invents a piece, then falls back on the verified facts', async () => {
    fake = await startFakeProviders({
      replies: ['Ton fou blanc en c4 vise f7.', 'Le fou en c4 reste ton atout.'],
    });
    const a = start();
    a.library.updateSettings({ aiMode: 'local_ollama', localOllamaUrl: fake.base });
    await a.askCoachQuestion('Quel est le plan ici ?');

    // No analysis of the shown position yet: one at depth 12, which the board now shows too.
    expect(asked.filter((r) => r.depth === 12)).toEqual([{ fen: AFTER_E4_E5, depth: 12 }]);
    expect(a.analysis.live.value?.fen).toBe(AFTER_E4_E5);

    expect(fake.seen).toHaveLength(2);
    const user = (i: number) =>
      (JSON.parse(fake!.seen[i].body) as { messages: { content: string }[] }).messages[1].content;
    expect(user(0)).toContain('Question du joueur : Quel est le plan ici ?');
    expect(user(1)).toContain(
      'Question du joueur : Quel est le plan ici ?\n(Ta réponse précédente citait des éléments faux : fou c4. Recommence sans eux.)',
    );
    const answer = a.coach.messages.value[1].text;
    expect(answer.split('\n')[0]).toBe('Voici ce qui est sûr dans cette position\u00a0:');
    expect(answer).toContain('• Évaluation de Stockfish : position équilibrée.');
    expect(answer.endsWith('\n\nStockfish conseille : Le cavalier g1 va en f3.')).toBe(true);
    expect(a.coach.waiting.value).toBe(false);
  });

  it('discusses the reviewed move from the side at the bottom of the board, without an engine search', async () => {
    const requests: CoachRequest[] = [];
    const review = deferred<ReturnType<typeof reviewOf>>();
    const a = start({
      requestReview: () => review.promise,
      coachCall: async (req) => {
        requests.push(req);
        return { provider: 'test', model: 'script', explanation: 'Un coup solide.' };
      },
    });
    a.openAnalysis('1. e4 e5 2. Nf3 *');
    review.resolve(reviewOf('1. e4 e5 2. Nf3 *', { 2: 'mistake' }));
    await new Promise((r) => setTimeout(r, 0));
    a.analysis.goForward(); // the reply 1...e5, a mistake
    a.flip();
    asked.length = 0;
    await a.askCoachQuestion('Pourquoi ce verdict ?');
    expect(asked).toEqual([]);
    expect(requests[0]).toMatchObject({
      fen: 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1',
      classification: 'mistake',
      playerColor: 'black',
      lastMoveText: 'Coup joué 2',
      bestMoveText: 'Meilleur coup 2',
    });
    expect(coachTexts(a)).toEqual([
      'player: Pourquoi ce verdict ?',
      'coach: Un coup solide.\n\nStockfish conseille : Meilleur coup 2.',
    ]);
  });

  it('names the address it could not reach, in French, then answers from the facts', async () => {
    fake = await startFakeProviders();
    const base = fake.base;
    await fake.close();
    fake = null;
    const a = start();
    a.library.updateSettings({ aiMode: 'local_ollama', localOllamaUrl: base });
    await a.askCoachQuestion('Qui est mieux et pourquoi ?');
    const [line, answer] = coachTexts(a)[1]!.split('\n\n');
    expect(line).toBe(
      `coach: Ollama local injoignable sur ${base}. Vérifie qu’il est lancé. Réponse tirée des faits calculés sur l’échiquier\u00a0:`,
    );
    expect(answer).toMatch(/^(Évaluation de Stockfish|Stockfish n’a pas encore évalué)/);
    expect(answer).toContain('Le matériel est égal.');
  });
});

describe('a reply the coach cannot use', () => {
  it.each([
    ['a JSON null', 'null'],
    ['a list', '[1,2]'],
    ['text', '<html>Bad gateway</html>'],
  ])(
    '%s from the server reaches the chat as French, the original in the console',
    async (_c, body) => {
      const logged: unknown[] = [];
      vi.spyOn(console, 'error').mockImplementation((...args) => void logged.push(...args));
      fake = await startFakeProviders({ rawBody: body });
      const a = start();
      a.library.updateSettings({ aiMode: 'server_dave', serverUrl: fake.base });
      await a.askCoachQuestion('Quel est le plan ici ?');
      const reply = coachTexts(a)[1];
      expect(reply).toMatch(
        /^coach: (Le coach (n'a pas pu répondre|a répondu dans un format illisible)|Réponse du coach illisible)/,
      );
      expect(reply).not.toMatch(/Cannot|undefined|null|JSON|Unexpected|token/);
      // The parser's own message is kept for whoever looks at the console.
      if (!body.startsWith('<')) return;
      expect(logged.some((v) => v instanceof SyntaxError)).toBe(true);
    },
  );
});

describe('the cloud coach key', () => {
  const KEY = 'sk-test-4f9a1c2e77d0b3';

  it.each([
    ['the right key', KEY, 'coach: Développe ton cavalier.'],
    ['a key the service refuses', 'sk-wrong-0000', 'coach: Erreur API Cloud (401)'],
  ])(
    'with %s, reaches the cloud address only, never the store, the logs or the chat',
    async (_n, typed, reply) => {
      const logged: unknown[] = [];
      for (const level of ['log', 'info', 'warn', 'error', 'debug'] as const) {
        vi.spyOn(console, level).mockImplementation((...args) => void logged.push(...args));
      }
      fake = await startFakeProviders({ replies: ['Développe ton cavalier.'], cloudKey: KEY });
      const a = start();
      a.library.updateSettings({ aiMode: 'byok_cloud', byokBaseUrl: `${fake.base}/v1/` });
      a.coachKey.set(typed);
      await a.askCoachQuestion('Quel est le plan ici ?');

      expect(fake.seen.map((r) => [r.path, r.headers.authorization])).toEqual([
        ['/v1/chat/completions', `Bearer ${typed}`],
      ]);
      expect(coachTexts(a)[1].startsWith(reply)).toBe(true);
      const everywhere = [
        ...Object.values({ ...localStorage }),
        JSON.stringify(a.settings.value),
        JSON.stringify(a.library.games.value),
        JSON.stringify({ key: a.coachKey }),
        String(a.coachKey),
        JSON.stringify(a.coach.messages.value),
        JSON.stringify(logged, (_k, v: unknown) => (v instanceof Error ? v.message : v)),
      ].join('\n');
      expect(everywhere).not.toContain(typed);
    },
  );
});
