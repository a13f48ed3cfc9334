// Which question the player asked, read without a model from the keyword table in
// data/coach-intents.json. The server reads the same table the same way.
import type { Role } from 'chessops';
import table from '@data/coach-intents.json';
import { frenchSpaces } from './frenchText';

export type CoachIntent =
  'best' | 'last_move' | 'threat' | 'plan' | 'better' | 'piece' | 'opening' | 'unknown';

/** The questions offered after one the reader did not understand. */
export const KNOWN_QUESTIONS: readonly string[] = table.known.map(frenchSpaces);

/**
 * Lowercase words without accents, separated and surrounded by single spaces:
 * "Qu’est-ce qu’il MENACE ?" → " qu est ce qu il menace ".
 */
export function normalizeQuestion(question: string): string {
  const plain = question
    .toLowerCase()
    .replace(/œ/g, 'oe')
    .replace(/æ/g, 'ae')
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '');
  const words = plain.split(/[^a-z0-9]+/).filter((w) => w !== '');
  return words.length > 0 ? ` ${words.join(' ')} ` : ' ';
}

const matches = (normalized: string, key: string) => normalized.includes(` ${key}`);

export function readIntent(question: string): CoachIntent {
  const text = normalizeQuestion(question);
  for (const entry of table.intents)
    if (entry.keys.some((k) => matches(text, k))) return entry.intent as CoachIntent;
  return 'unknown';
}

/** The piece a question names ("Que faire de mon fou ?" → bishop), the first one named. */
export function pieceAsked(question: string): Role | undefined {
  const text = normalizeQuestion(question);
  let best: { role: Role; at: number } | undefined;
  for (const p of table.pieces)
    for (const w of p.words) {
      const at = text.indexOf(` ${w}`);
      if (at >= 0 && (!best || at < best.at)) best = { role: p.role as Role, at };
    }
  return best?.role;
}
