import { describe, expect, it, vi } from 'vitest';
import { MoveTree } from '../chess/tree';
import { CoachApiKey } from './apiKey';
import { askCoachQuestion, FALLBACK_NOTE, type CoachTurnDeps } from './askCoachQuestion';
import { CoachController } from './coachController';

function deps(over: Partial<CoachTurnDeps>): CoachTurnDeps & { coach: CoachController } {
  return {
    coach: new CoachController(),
    settings: () => ({ aiMode: 'server_dave' }),
    serverBase: () => 'http://127.0.0.1:9',
    headers: () => ({}),
    apiKey: new CoachApiKey(),
    liveAnalysis: () => null,
    analyse: () => Promise.reject(new Error('Moteur indisponible.')),
    call: () => Promise.reject(new Error('Coach indisponible.')),
    ...over,
  };
}

function situation() {
  const tree = new MoveTree();
  tree.playSan('e4');
  return { tree, playerColor: 'white' as const };
}

describe('askCoachQuestion without a reachable coach', () => {
  it('answers from the facts here, asking nobody, when there is no server of the user’s own', async () => {
    const call = vi.fn();
    const d = deps({ call, factsHere: () => true });
    await askCoachQuestion(d, 'Que faire de mon fou ?', situation());
    expect(call).not.toHaveBeenCalled();
    expect(d.coach.messages.value[1]).toEqual({
      role: 'coach',
      text: 'Tes fous sont en c1 et f1. Ton cavalier b1, ton fou c1, ton fou f1 et ton cavalier g1 ne sont pas encore développés. Sors ton fou c1 vers une case active, d’où il contrôle le centre.',
    });
  });

  it('says in one line that the provider failed, then answers from the facts', async () => {
    const call = vi.fn(() => Promise.reject(new TypeError('fetch failed')));
    const d = deps({ call });
    await askCoachQuestion(d, 'Qui est mieux ?', situation());
    expect(call).toHaveBeenCalledTimes(1);
    const [line, answer, ...rest] = d.coach.messages.value[1]!.text.split('\n\n');
    expect(line).toMatch(/^Le coach est injoignable \(http:\/\/127\.0\.0\.1:9\)\..* Réponse tirée/);
    expect(line!.endsWith(FALLBACK_NOTE)).toBe(true);
    expect(answer).toBe(
      'Stockfish n’a pas encore évalué cette position. Le matériel est égal. Ce qui pèse\u00a0: le roi adverse est encore au centre. Lance l’analyse pour savoir qui est mieux.',
    );
    expect(rest).toEqual([]);
  });
});
