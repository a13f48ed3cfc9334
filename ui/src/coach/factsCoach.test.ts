// Answers checked by hand on three positions: an opening, a tactic with a hanging piece and an
// endgame, each with the engine line or review entry the board would have.
import { describe, expect, it } from 'vitest';
import { SITUATIONS } from './coachVectors';
import { factsCoachAnswer } from './factsCoach';
import { buildTurnContext } from './turnContext';

const S = '\u00a0';
const N = '\u202f';
const answer = (situation: number, question: string) => {
  const request = buildTurnContext({ ...SITUATIONS[situation]!, question, history: [] }).request;
  return factsCoachAnswer(request).text;
};

describe('the facts coach on an opening (two knights, White to play)', () => {
  it('names the opening, what is left to develop, and the move that fits', () => {
    expect(answer(0, "C'est quelle ouverture ?")).toBe(
      `Cette partie suit l’ouverture${S}: Défense des Deux Cavaliers. Ton cavalier b1 et ton fou c1 ne sont pas encore développés. Pour continuer dans l’esprit de l’ouverture${S}: le cavalier f3 va en g5.`,
    );
  });

  it('sees the pawn on e4 hanging when asked for the threat', () => {
    expect(answer(0, 'quest ce quil menace')).toBe(
      `Attention${S}: ton pion e4 est attaqué par le cavalier f6 et n’est pas défendu. Mets ton pion e4 à l’abri ou défends-le.`,
    );
  });
});

describe('the facts coach on a tactic (the knight taken on e4 hangs)', () => {
  it('gives the capture as the best move, and why', () => {
    expect(answer(1, 'Quel est le meilleur coup ?')).toBe(
      `Le meilleur coup selon Stockfish${S}: le cavalier c3 prend le cavalier en e4. La suite probable${S}: le pion d7 avance en d5${N}; puis le cavalier e4 va en g3${N}; puis le pion e5 prend le pion en f4. À savoir${S}: le cavalier e4 adverse est attaqué par le cavalier c3 et n’est pas défendu. Joue-le, puis regarde ce que ton adversaire peut répondre.`,
    );
  });

  it('tells Black why taking on e4 was a mistake, from the review', () => {
    expect(answer(2, "C'était une erreur ?")).toBe(
      `Le dernier coup (le cavalier f6 prend le pion en e4) est jugé «${S}erreur${S}» par Stockfish. Il valait mieux${S}: le pion e5 prend le pion en f4. Sur l’échiquier, ton pion e5 est attaqué par le pion f4 et n’est pas défendu. Avant chaque coup, vérifie quelles pièces il laisse sans défense.`,
    );
  });
});

describe('the facts coach on an endgame (king and pawn against king)', () => {
  it('says who is better and by how much material', () => {
    expect(answer(3, 'Qui est mieux ?')).toBe(
      `Évaluation de Stockfish${S}: avantage décisif aux Blancs. Tu as 1 point de matériel de plus. Pour garder ou prendre l’avantage${S}: le roi e6 va en d6.`,
    );
  });

  it('knows there is no bishop left, and no opening to name', () => {
    expect(answer(3, 'Que faire de mon fou ?')).toBe(
      `Tu n’as plus de fou. Le coup de Stockfish${S}: le roi e6 va en d6.`,
    );
    expect(answer(3, 'Quelle ouverture ?')).toBe(
      `Je ne reconnais pas d’ouverture connue dans cette partie. Ici, le coup de Stockfish${S}: le roi e6 va en d6.`,
    );
  });
});
