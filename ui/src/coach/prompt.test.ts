import { describe, expect, it } from 'vitest';
import { buildCoachPrompt, type CoachRequest } from './prompt';

const FEN = 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1';
const userLines = (req: CoachRequest) => buildCoachPrompt(req).user.split('\n');

describe('buildCoachPrompt', () => {
  it('writes the system rules, with a hint line only for levels 1 and 2', () => {
    const system = (hintLevel?: 1 | 2 | 3) => buildCoachPrompt({ fen: FEN, hintLevel }).system;
    expect(system().split('\n')).toHaveLength(5);
    expect(system().split('\n')[0]).toBe(
      "Tu es le Coach d'Échecs officiel de PawnForge (niveau Maître FIDE pédagogue).",
    );
    expect(system(1).split('\n')[5]).toMatch(/^MODE INDICE NIVEAU 1 : .*SANS révéler ni la pièce/);
    expect(system(2).split('\n')[5]).toMatch(/^MODE INDICE NIVEAU 2 : /);
    expect(system(3)).toBe(system());
  });

  it('shows the board in words instead of the FEN when it has them', () => {
    expect(userLines({ fen: FEN, boardText: 'Blancs : roi e1. Noirs : roi e8.' })[0]).toBe(
      "Pièces sur l'échiquier — Blancs : roi e1. Noirs : roi e8.",
    );
    expect(userLines({ fen: FEN })[0]).toBe(`Position FEN : ${FEN}`);
  });

  it.each([
    [-125, '-1.25'],
    [0, '0.00'],
    [37, '0.37'],
    [9990, '99.90'],
  ])('prints evalCp %i as %s pawns', (evalCp, value) => {
    expect(userLines({ fen: FEN, evalCp })).toContain(
      `Évaluation exacte Stockfish : ${value} pions (du point de vue des Blancs)`,
    );
  });

  it('prefers the plan to the variation, and the words to the SAN', () => {
    const req: CoachRequest = {
      fen: FEN,
      pvSan: ['e5', 'Nf3'],
      planText: ['Le pion e7 avance en e5', 'Le cavalier g1 va en f3'],
      lastMoveSan: 'e4',
      lastMoveText: 'Le pion e2 avance en e4',
      bestMoveSan: 'e5',
    };
    expect(userLines(req)).toEqual([
      `Position FEN : ${FEN}`,
      'Dernier coup joué : Le pion e2 avance en e4',
      'Meilleur coup calculé par Stockfish : e5',
      'Suite probable selon Stockfish : Le pion e7 avance en e5 ; puis Le cavalier g1 va en f3',
      'Explique clairement pourquoi le coup de Stockfish est fort et quels sont les plans.',
    ]);
    expect(userLines({ ...req, planText: [] })[3]).toBe('Suite optimale Stockfish (PV) : e5 Nf3');
  });

  it('writes every line in order when everything is given', () => {
    const req: CoachRequest = {
      fen: FEN,
      boardText: 'B',
      playerColor: 'black',
      openingName: 'Ouverture du Pion Roi',
      lastMoveText: 'Le pion e2 avance en e4',
      classification: 'mistake',
      evalCp: 30,
      bestMoveText: 'Le pion c7 avance en c5',
      facts: ['Matériel égal.', 'Le roi adverse est encore au centre.'],
      planText: ['Le pion c7 avance en c5'],
      history: [
        { role: 'player', text: 'Et maintenant ?' },
        { role: 'coach', text: 'Joue au centre.' },
      ],
      question: 'Quel est mon plan ?',
    };
    expect(userLines(req)).toEqual([
      "Pièces sur l'échiquier — B",
      'Le joueur que tu conseilles a les Noirs.',
      'Ouverture reconnue : Ouverture du Pion Roi',
      'Dernier coup joué : Le pion e2 avance en e4',
      'Verdict moteur : mistake',
      'Évaluation exacte Stockfish : 0.30 pions (du point de vue des Blancs)',
      'Meilleur coup calculé par Stockfish : Le pion c7 avance en c5',
      'Question comprise : le plan à suivre.',
      'FAITS VÉRIFIÉS :',
      '- Matériel égal.',
      '- Le roi adverse est encore au centre.',
      'Suite probable selon Stockfish : Le pion c7 avance en c5',
      'Joueur (avant) : Et maintenant ?',
      'Coach (avant) : Joue au centre.',
      'Question du joueur : Quel est mon plan ?',
    ]);
  });

  it.each([
    ['Qu’est-ce qu’il menace ?', 'ce que menace l’adversaire', [2, 3]],
    ['Quel plan ?', 'le plan à suivre', [0, 1, 4]],
    ['Que faire de mon fou ?', 'que faire d’une pièce', [0, 2, 3]],
    ['C’est quelle ouverture ?', 'l’ouverture jouée', [4]],
    ['Bonjour', undefined, [0, 1, 2, 3, 4]],
  ])(
    'for %j tells the model what was understood and keeps only the facts that answer it',
    (question, label, kept) => {
      const facts = [
        'Évaluation de Stockfish\u00a0: net avantage aux Blancs.',
        'Matériel égal.',
        'Pièce du joueur attaquée et non défendue\u00a0: cavalier f3 (par fou g4).',
        'Pièce du joueur clouée sur son roi\u00a0: fou d2 (par fou b4).',
        'Pièces du joueur encore à développer\u00a0: cavalier b1.',
      ];
      const lines = userLines({ fen: FEN, facts, question });
      const understood = lines.filter((l) => l.startsWith('Question comprise'));
      expect(understood).toEqual(label ? [`Question comprise : ${label}.`] : []);
      expect(lines.filter((l) => l.startsWith('- '))).toEqual(kept.map((i) => `- ${facts[i]}`));
    },
  );

  it('leaves out empty lists', () => {
    expect(userLines({ fen: FEN, facts: [], planText: [], pvSan: [], history: [] })).toHaveLength(
      2,
    );
  });
});
