import { describe, expect, it } from 'vitest';
import { normalizeQuestion, pieceAsked, readIntent, type CoachIntent } from './intent';

// Real phrasings, then the same typed fast: no accents, no apostrophes, any case.
const PHRASINGS: [string, CoachIntent][] = [
  ['Quel est le meilleur coup ?', 'best'],
  ['quel est le meilleur coup', 'best'],
  ['QUEL EST LE MEILLEUR COUP ???', 'best'],
  ["Qu'est-ce que je joue ?", 'best'],
  ['Qu’est-ce que je joue ?', 'best'],
  ['quest ce que je joue', 'best'],
  ['Que jouer ici ?', 'best'],
  ['Pourquoi mon coup est mauvais ?', 'last_move'],
  ['pourquoi mon coup est mauvais', 'last_move'],
  ["C'était une erreur ?", 'last_move'],
  ['cetait une erreur', 'last_move'],
  ['c etait une erreur ?', 'last_move'],
  ['Pourquoi ce verdict ?', 'last_move'],
  ['Que retenir de ce coup ?', 'last_move'],
  ['Pourquoi ce coup du bot ?', 'last_move'],
  ["Qu'est-ce qu'il menace ?", 'threat'],
  ['quest ce quil menace', 'threat'],
  ['Suis-je en danger ?', 'threat'],
  ['Quel plan ?', 'plan'],
  ['quel plan', 'plan'],
  ['Comment continuer ?', 'plan'],
  ['Quel est le plan ici ?', 'plan'],
  ['Quel est mon plan ?', 'plan'],
  ['Quel était le bon plan ?', 'plan'],
  ['quel etait le bon plan', 'plan'],
  ['Qui est mieux ?', 'better'],
  ['Qui est mieux et pourquoi ?', 'better'],
  ['qui est mieux', 'better'],
  ['Qui a l’avantage ?', 'better'],
  ['Que faire de mon fou ?', 'piece'],
  ['que faire de mon fou', 'piece'],
  ['Et ma tour ?', 'piece'],
  ["C'est quelle ouverture ?", 'opening'],
  ['cest quelle ouverture', 'opening'],
  ['Quelle défense les Noirs ont jouée ?', 'opening'],
  ['Bonjour !', 'unknown'],
  ['', 'unknown'],
  ['Il fait beau', 'unknown'],
];

describe('readIntent', () => {
  it.each(PHRASINGS)('reads %j as %s', (question, intent) => {
    expect(readIntent(question)).toBe(intent);
  });
});

describe('normalizeQuestion', () => {
  it.each([
    ['Qu’est-ce qu’il MENACE ?', ' qu est ce qu il menace '],
    ['Élève, œuvre', ' eleve oeuvre '],
    ['Élève, œuvre ÿ Ø!', ' eleve oeuvre y '],
    ['  ', ' '],
  ])('%j → %j', (q, n) => expect(normalizeQuestion(q)).toBe(n));
});

describe('pieceAsked', () => {
  it.each([
    ['Que faire de mon fou ?', 'bishop'],
    ['Et ma REINE ?', 'queen'],
    ['ma tour ou mon cavalier', 'rook'],
    ['mes pions', 'pawn'],
    ['mon roi', 'king'],
    ['rien', undefined],
  ])('%j → %s', (q, role) => expect(pieceAsked(q)).toBe(role));
});
