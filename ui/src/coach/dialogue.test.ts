import { afterEach, describe, expect, it } from 'vitest';
import { START_FEN } from '../chess/position';
import { MoveTree } from '../chess/tree';
import {
  coachProviderConfig,
  reviewedMoveAt,
  runCoachTurn,
  shownPositionOf,
  type CoachCall,
} from './dialogue';
import type { CoachRequest } from './prompt';
import { askCoach } from '../server/coachProviders';
import type { CoachProviderConfig, CoachReply } from './providers';
import { startFakeProviders, type FakeProviders } from './testing/fakeProviders';
import {
  buildTurnContext,
  type CoachEngineLine,
  type CoachTurnInput,
  type ReviewedMove,
} from './turnContext';

/** A provider that answers from a script and remembers what it was asked. */
function scripted(...answers: (string | Partial<CoachReply>)[]) {
  const asked: CoachRequest[] = [];
  const call: CoachCall = async (req) => {
    asked.push(req);
    const next = answers.length > 1 ? answers.shift()! : answers[0];
    return (
      typeof next === 'string' ? { provider: 'test', model: 'script', explanation: next } : next
    ) as CoachReply;
  };
  return { call, asked };
}

const CONFIG: CoachProviderConfig = { mode: 'server_dave' };

/** 1.e4 e5, shown after Black's move. */
function afterE4E5() {
  const tree = new MoveTree();
  tree.playSan('e4');
  tree.playSan('e5');
  return tree;
}

const LINE: CoachEngineLine = {
  bestUci: 'g1f3',
  bestSan: 'Nf3',
  evalCpWhite: 30,
  mateWhite: null,
  pvUci: ['g1f3', 'b8c6', 'f1b5', 'a7a6', 'b5a4'],
};

const input = (over: Partial<CoachTurnInput> = {}): CoachTurnInput => ({
  shown: shownPositionOf(afterE4E5()),
  playerColor: 'white',
  question: 'Quel est le plan ici ?',
  history: [],
  line: LINE,
  ...over,
});

describe('shownPositionOf', () => {
  it('takes the parent position, falling back on the first position at the root', () => {
    const tree = new MoveTree();
    expect(shownPositionOf(tree)).toEqual({
      fen: START_FEN,
      previousFen: START_FEN,
      uci: null,
      pathSan: [],
    });
    const e4 = tree.playSan('e4')!;
    expect(shownPositionOf(tree)).toEqual({
      fen: e4.fen,
      previousFen: START_FEN,
      uci: 'e2e4',
      pathSan: ['e4'],
    });
    tree.playSan('c5');
    expect(shownPositionOf(tree).previousFen).toBe(e4.fen);
  });

  it("gives the annotator's mark and comment of the shown move as a fact", () => {
    const tree = new MoveTree();
    tree.loadPgnMoves('1. e4 e5 2. Nf3 $1 { [%clk 0:03:00] Le cavalier vise e5. } 2... d6 $146 *');
    tree.goToStart();
    tree.goForward();
    expect(shownPositionOf(tree).annotation).toBeUndefined();
    tree.goForward();
    tree.goForward();
    const shown = shownPositionOf(tree);
    expect(shown.annotation).toBe(
      "Note de l'annotateur sur Nf3 : marque ! (bon coup), « Le cavalier vise e5. ».",
    );
    const facts = buildTurnContext({
      shown,
      playerColor: 'white',
      question: 'Et ici ?',
      history: [],
    }).facts;
    expect(facts).toContain(shown.annotation);
    tree.goForward();
    expect(shownPositionOf(tree).annotation).toBe("Note de l'annotateur sur d6 : marque N.");
  });

  it('matches a review entry only when it was made from the shown position', () => {
    const plies = [{ fenAfter: 'a' }, { fenAfter: 'b' }];
    expect(reviewedMoveAt(plies, 2, 'b')).toBe(plies[1]);
    expect(reviewedMoveAt(plies, 2, 'a')).toBeUndefined();
    expect(reviewedMoveAt(plies, 0, 'a')).toBeUndefined();
    expect(reviewedMoveAt(plies, 3, 'b')).toBeUndefined();
  });
});

describe('runCoachTurn', () => {
  it('grounds the question on the engine line and closes with its advice', async () => {
    const { call, asked } = scripted('Sors ton cavalier de g1-f3 vers le centre.');
    const history = [
      { role: 'player' as const, text: 'x'.repeat(1600) },
      { role: 'coach' as const, text: 'Réponse.' },
    ];
    const answer = await runCoachTurn(input({ history }), CONFIG, call);
    expect(answer).toBe(
      'Sors ton cavalier de g1-f3 vers le centre.\n\nStockfish conseille : Le cavalier g1 va en f3.',
    );
    expect(asked).toHaveLength(1);
    const req = asked[0];
    const tree = afterE4E5();
    expect(req).toMatchObject({
      fen: tree.current.fen,
      boardText: expect.stringMatching(/^Blancs : roi e1, dame d1, .* Trait aux Blancs\.$/),
      openingName: 'Début Ouvert (1.e4 e5)',
      lastMoveText: 'Le pion e7 avance en e5',
      bestMoveSan: 'Nf3',
      bestMoveText: 'Le cavalier g1 va en f3',
      playerColor: 'white',
      question: 'Quel est le plan ici ?',
      planText: [
        'Le cavalier g1 va en f3',
        'Le cavalier b8 va en c6',
        'Le fou f1 va en b5',
        'Le pion a7 avance en a6',
      ],
    });
    expect(req.facts?.slice(0, 2)).toEqual([
      'Évaluation de Stockfish : position équilibrée.',
      'Matériel égal.',
    ]);
    expect(req.history?.map((h) => h.text.length)).toEqual([1500, 8]);
    for (const unset of ['evalCp', 'pvSan', 'lastMoveSan', 'hintLevel', 'classification'])
      expect(req).not.toHaveProperty(unset);
  });

  it('stops the plan at the first move that does not fit', async () => {
    const { call, asked } = scripted('Bien.');
    const line = { ...LINE, pvUci: ['g1f3', 'b8c6', 'f1f5', 'a7a6'] };
    await runCoachTurn(input({ line }), CONFIG, call);
    expect(asked[0].planText).toEqual(['Le cavalier g1 va en f3', 'Le cavalier b8 va en c6']);
  });

  it('asks once more, naming the false claims, and keeps a clean second answer', async () => {
    const { call, asked } = scripted(
      'Le fou blanc en c4 attaque f7, et après e7-e5 vise d2-d4.',
      'Ton pion e4 tient le centre.',
    );
    const answer = await runCoachTurn(input(), CONFIG, call);
    expect(asked).toHaveLength(2);
    expect(asked[1].question).toBe(
      'Quel est le plan ici ?\n(Ta réponse précédente citait des éléments faux : fou c4, d2-d4. Recommence sans eux.)',
    );
    expect({ ...asked[1], question: '' }).toEqual({ ...asked[0], question: '' });
    expect(answer).toBe(
      'Ton pion e4 tient le centre.\n\nStockfish conseille : Le cavalier g1 va en f3.',
    );
  });

  it('falls back on the verified facts after a second false answer, never asking a third time', async () => {
    const { call, asked } = scripted('La dame en h5 gagne.', 'La dame en h5 gagne toujours.');
    const answer = await runCoachTurn(input({ line: undefined }), CONFIG, call);
    expect(asked).toHaveLength(2);
    expect(answer).toBe(
      [
        'Voici ce qui est sûr dans cette position\u00a0:',
        '• Matériel égal.',
        '• Pièces du joueur encore à développer\u00a0: cavalier b1, fou c1, fou f1, cavalier g1.',
        '• Le roi du joueur est encore au centre.',
        '• Pièces adverses encore à développer\u00a0: cavalier b8, fou c8, fou f8, cavalier g8.',
        '• Le roi adverse est encore au centre.',
      ].join('\n'),
    );
  });

  it('discusses a reviewed move from the position before it', async () => {
    const tree = new MoveTree();
    const before = tree.current.fen;
    tree.playSan('a3');
    const reviewed: ReviewedMove = {
      fenBefore: before,
      fenAfter: tree.current.fen,
      uci: 'a2a3',
      bestUci: 'e2e4',
      bestSan: 'e4',
      bestText: 'Le pion e2 avance en e4',
      playedText: 'Le pion a2 avance en a3',
      evalCpWhite: -20,
      mateWhite: null,
      classification: 'inaccuracy',
    };
    const { call, asked } = scripted(
      'Au lieu de a2-a3, e2-e4 était meilleur ; pas b1-c3.',
      'Au lieu de a2-a3, e2-e4 était meilleur.',
    );
    const answer = await runCoachTurn(
      input({ shown: shownPositionOf(tree), reviewed }),
      CONFIG,
      call,
    );
    expect(asked[0]).toMatchObject({
      fen: before,
      classification: 'inaccuracy',
      lastMoveText: 'Le pion a2 avance en a3',
      bestMoveSan: 'e4',
      bestMoveText: 'Le pion e2 avance en e4',
      planText: [],
    });
    expect(asked[0].facts?.[0]).toBe('Évaluation de Stockfish : position équilibrée.');
    expect(asked[1].question).toContain('éléments faux : b1-c3.');
    expect(answer).toBe(
      'Au lieu de a2-a3, e2-e4 était meilleur.\n\nStockfish conseille : Le pion e2 avance en e4.',
    );
  });

  it('without any analysis sends no best move and adds no advice', async () => {
    const { call, asked } = scripted('Développe tes pièces.');
    const answer = await runCoachTurn(input({ line: undefined }), CONFIG, call);
    expect(answer).toBe('Développe tes pièces.');
    expect(asked[0]).not.toHaveProperty('bestMoveSan');
    expect(asked[0].facts?.[0]).toBe('Matériel égal.');
  });

  it('cuts the question to 1000 characters', async () => {
    const { call, asked } = scripted('Oui.');
    await runCoachTurn(input({ question: 'q'.repeat(1200) }), CONFIG, call);
    expect(asked[0].question).toHaveLength(1000);
  });

  it('fails when the reply has no explanation text', async () => {
    const { call } = scripted({ provider: 'server_dave', model: 'x' });
    await expect(runCoachTurn(input(), CONFIG, call)).rejects.toThrow(
      'Réponse du coach illisible.',
    );
  });

  it('answers the question from the facts when the coach is disabled, unchecked and alone', async () => {
    const answer = await runCoachTurn(input(), { mode: 'disabled' }, askCoach);
    expect(answer).toBe(
      'Évaluation de Stockfish\u00a0: position équilibrée. Le plan de Stockfish\u00a0: le cavalier g1 va en f3\u202f; puis le cavalier b8 va en c6\u202f; puis le fou f1 va en b5\u202f; puis le pion a7 avance en a6. Ton cavalier b1, ton fou c1, ton fou f1 et ton cavalier g1 ne sont pas encore développés. Développe d’abord ces pièces, puis mets ton roi à l’abri en roquant.',
    );
  });
});

describe('a coach turn through a local Ollama', () => {
  let ollama: FakeProviders | undefined;
  afterEach(() => ollama?.close());

  it('builds the provider settings and checks the model’s answer', async () => {
    ollama = await startFakeProviders({
      replies: ['Le cavalier en c3 est puissant.', 'Joue le cavalier en f3.'],
    });
    const config = coachProviderConfig(
      { aiMode: 'local_ollama', localOllamaUrl: ollama.base, localModel: 'mistral:7b' },
      'http://127.0.0.1:4100',
      { 'X-PF-Client': 'a'.repeat(24), 'X-PF-Version': '0.5.1' },
      '',
    );
    const answer = await runCoachTurn(input(), config, askCoach);
    expect(answer).toBe(
      'Joue le cavalier en f3.\n\nStockfish conseille : Le cavalier g1 va en f3.',
    );
    expect(ollama.seen.map((r) => r.path)).toEqual(['/api/chat', '/api/chat']);
    const second = JSON.parse(ollama.seen[1].body) as { messages: { content: string }[] };
    expect(second.messages[1].content).toContain(
      'Question du joueur : Quel est le plan ici ?\n(Ta réponse précédente citait des éléments faux : cavalier c3. Recommence sans eux.)',
    );
  });
});
