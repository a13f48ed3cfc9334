import { describe, expect, it } from 'vitest';
import { positionFacts } from './facts';
import { factsCoachAnswer } from './factsCoach';
import { frenchSpaces } from './frenchText';
import { COACH_SUGGESTIONS } from './suggestions';

describe('frenchSpaces', () => {
  it.each([
    ['Quel plan ?', 'Quel plan\u202f?'],
    ['Note : x ; y !', 'Note\u00a0: x\u202f; y\u202f!'],
    ['Note\u00a0: déjà', 'Note\u00a0: déjà'],
    ['10:30 et a;b', '10:30 et a;b'],
    ['jugé « erreur » ici', 'jugé «\u00a0erreur\u00a0» ici'],
  ])('%j → %j', (text, out) => {
    expect(frenchSpaces(text)).toBe(out);
    expect(frenchSpaces(out)).toBe(out);
  });
});

// Every text the coach writes without a model, for a spread of positions and questions.
const FENS = [
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1',
  '4k3/8/5N2/7b/8/8/8/4K3 b - - 0 30',
  '4k3/8/8/3q4/4P3/2N5/8/4K3 b - - 0 30',
  '6k1/8/8/4p3/3R4/8/8/6K1 w - - 0 30',
];
const QUESTIONS = [
  'Quel est le meilleur coup ?',
  'Pourquoi mon coup est mauvais ?',
  "Qu'est-ce qu'il menace ?",
  'Quel plan ?',
  'Qui est mieux ?',
  'Que faire de ma tour ?',
  'Que faire de mon fou ?',
  "C'est quelle ouverture ?",
  'Bonjour',
];

function allTexts(): string[] {
  const out: string[] = [];
  for (const fen of FENS)
    for (const color of ['white', 'black'] as const) {
      const facts = positionFacts(fen, color);
      out.push(...facts);
      for (const question of QUESTIONS)
        out.push(
          factsCoachAnswer({
            fen,
            question,
            facts: ['Évaluation de Stockfish\u00a0: net avantage aux Noirs.', ...facts],
            playerColor: color,
            lastMoveText: 'Le pion e2 avance en e4',
            classification: 'mistake',
            bestMoveText: 'La tour d4 va en d8',
            openingName: 'Partie espagnole',
          }).text,
        );
    }
  return out;
}

describe('French in the coach’s texts', () => {
  const texts = [...allTexts(), ...Object.values(COACH_SUGGESTIONS).flat().map(frenchSpaces)];
  it.each([
    ['a plain space before : ; ? !', / [:;?!]/],
    ['high punctuation glued to the word', /[^\s\u00a0\u202f][:;?!](\s|$)/],
    ['English quotes', /"/],
    ['an adjective of a plural noun left singular', /Pièces (adverse|attaquée|clouée) /],
    ['a "(s)" plural', /\(s\)/],
    ['a doubled word', /(?<!\p{L})(\p{L}+) \1(?!\p{L})/u],
    ['a masculine article on a feminine piece', /\b(ton|le|un) (tour|dame)\b/],
    ['a feminine article on a masculine piece', /\b(ta|la|une) (pion|cavalier|fou|roi)\b/],
    ['a colon twice in one sentence', /:[^.!?\n]*:/],
    ['guillemets without their no-break space', /«(?!\u00a0)|(?<!\u00a0)»/],
  ])('never shows %s', (_what, bad) => {
    for (const t of texts) expect(t, t).not.toMatch(bad);
  });
});
