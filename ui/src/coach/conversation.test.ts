import { describe, expect, it } from 'vitest';
import { CoachConversation } from './conversation';
import type { CoachHistoryEntry } from './prompt';

/** An answer the test releases by hand. */
function deferred() {
  let resolve!: (text: string) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<string>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

describe('CoachConversation', () => {
  it('sends the last two exchanges as history with the fifth question', async () => {
    const chat = new CoachConversation();
    const seen: (readonly CoachHistoryEntry[])[] = [];
    for (let i = 1; i <= 5; i++) {
      await chat.ask(`Q${i}`, async (history) => {
        seen.push(history);
        return `R${i}`;
      });
    }
    expect(seen[4].map((m) => `${m.role}:${m.text}`)).toEqual([
      'player:Q3',
      'coach:R3',
      'player:Q4',
      'coach:R4',
    ]);
    expect(chat.messages).toHaveLength(10);
    expect(chat.waiting).toBe(false);
  });

  it('waits between the question and its answer, and takes no other question meanwhile', async () => {
    const chat = new CoachConversation();
    const states: boolean[] = [];
    chat.subscribe((s) => states.push(s.waiting));
    const answer = deferred();
    const turn = chat.ask('Suis-je en danger ?', () => answer.promise);
    expect([chat.waiting, chat.messages]).toEqual([
      true,
      [{ role: 'player', text: 'Suis-je en danger ?' }],
    ]);
    await chat.ask('Et maintenant ?', async () => 'jamais');
    expect(chat.messages).toHaveLength(1);
    answer.resolve('Non.');
    await turn;
    expect(chat.messages[1]).toEqual({ role: 'coach', text: 'Non.' });
    expect(states).toEqual([true, false]);
  });

  it.each([
    [new Error('Erreur API Cloud (401)'), 'Erreur API Cloud (401)'],
    [new Error(''), 'Le coach ne répond pas.'],
    [undefined, 'Le coach ne répond pas.'],
  ])('turns a failure (%s) into the coach’s reply', async (failure, text) => {
    const chat = new CoachConversation();
    await chat.ask('Pourquoi ?', () => Promise.reject(failure));
    expect(chat.messages[1]).toEqual({ role: 'coach', text });
    expect(chat.waiting).toBe(false);
  });

  it('frees the panel at once on reset and drops the pending answer', async () => {
    const chat = new CoachConversation();
    const late = deferred();
    const turn = chat.ask('Quel est mon plan ?', () => late.promise);
    chat.reset();
    expect([chat.messages, chat.waiting]).toEqual([[], false]);
    const fresh = deferred();
    const next = chat.ask('Nouvelle partie ?', () => fresh.promise);
    late.resolve('Réponse périmée.');
    await turn;
    expect([chat.messages.length, chat.waiting]).toEqual([1, true]);
    fresh.resolve('Oui.');
    await next;
    expect(chat.messages.map((m) => m.text)).toEqual(['Nouvelle partie ?', 'Oui.']);
    expect(chat.waiting).toBe(false);
  });
});
