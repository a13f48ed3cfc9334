// Writes or checks data/vectors/coach.json, the facts coach's answers the server must repeat
// byte for byte (server/tests/coach_vectors_test.cpp). After a change to the coach's texts:
//   cd ui && PF_WRITE_COACH_VECTORS=1 npx vitest run src/coach/coachVectors.test.ts
import { readFileSync, writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { factsCoachAnswer } from './factsCoach';
import { vectorRequests, type CoachVector } from './coachVectors';

// Vitest runs from ui/.
const FILE = resolve(process.cwd(), '../data/vectors/coach.json');

function build(): CoachVector[] {
  return vectorRequests().map(({ name, request }) => {
    const { intent, text } = factsCoachAnswer(request);
    return { name, request, intent, answer: text };
  });
}

describe('the shared facts-coach vectors', () => {
  it('are what the interface answers today', () => {
    const vectors = build();
    const text = `${JSON.stringify(vectors, null, 1)}\n`;
    if (process.env.PF_WRITE_COACH_VECTORS === '1') writeFileSync(FILE, text);
    expect(readFileSync(FILE, 'utf8')).toBe(text);
  });

  it('cover every intent, and different questions get different answers', () => {
    const vectors = build();
    expect(new Set(vectors.map((v) => v.intent))).toEqual(
      new Set(['best', 'last_move', 'threat', 'plan', 'better', 'piece', 'opening', 'unknown']),
    );
    for (const name of new Set(vectors.map((v) => v.name.split(' — ')[0]))) {
      const answers = vectors.filter((v) => v.name.startsWith(name));
      const byIntent = new Map(answers.map((v) => [v.intent, v.answer]));
      expect(new Set(byIntent.values()).size, name).toBe(byIntent.size);
    }
  });
});
