// The cases the interface's and the server's facts coaches must answer alike: real positions
// with a given engine line or review entry, and the questions players ask.
import { describeMove } from '../chess/notation';
import type { CoachRequest } from './prompt';
import { buildTurnContext, type CoachTurnInput, type ShownPosition } from './turnContext';

export interface CoachVector {
  name: string;
  request: CoachRequest;
  intent: string;
  answer: string;
}

export const VECTOR_QUESTIONS = [
  'Quel est le meilleur coup ?',
  "Qu'est-ce que je joue ?",
  'Pourquoi mon coup est mauvais ?',
  "c'etait une erreur",
  "Qu'est-ce qu'il menace ?",
  'Quel plan ?',
  'Comment continuer ?',
  'Qui est mieux ?',
  'Que faire de mon fou ?',
  'Et ma tour ?',
  'Que faire de mon cavalier ?',
  "C'est quelle ouverture ?",
  'Raconte-moi une blague',
];

type Situation = Omit<CoachTurnInput, 'question' | 'history'> & { name: string };

function shown(
  fen: string,
  previousFen: string,
  uci: string | null,
  pathSan: string[],
): ShownPosition {
  return { fen, previousFen, uci, pathSan };
}

const TWO_KNIGHTS_BEFORE = 'r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3';
const TWO_KNIGHTS = 'r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4';
// 1. e4 e5 2. Nc3 Nf6 3. f4 Nxe4: the knight on e4 is attacked and defended by nothing.
const VIENNA_BEFORE = 'rnbqkb1r/pppp1ppp/5n2/4p3/4PP2/2N5/PPPP2PP/R1BQKBNR b KQkq - 0 3';
const VIENNA = 'rnbqkb1r/pppp1ppp/8/4p3/4nP2/2N5/PPPP2PP/R1BQKBNR w KQkq - 0 4';
// King and pawn against king, the white king in front of its pawn on the sixth rank.
const PAWN_ENDGAME = '4k3/8/4K3/4P3/8/8/8/8 w - - 0 60';
const PAWN_ENDGAME_BEFORE = '4k3/8/8/4PK2/8/8/8/8 w - - 0 59';

export const SITUATIONS: Situation[] = [
  {
    name: 'opening: two knights, White to play',
    shown: shown(TWO_KNIGHTS, TWO_KNIGHTS_BEFORE, 'g8f6', ['e4', 'e5', 'Nf3', 'Nc6', 'Bc4', 'Nf6']),
    playerColor: 'white',
    line: {
      bestUci: 'f3g5',
      bestSan: 'Ng5',
      evalCpWhite: 40,
      mateWhite: null,
      pvUci: ['f3g5', 'd7d5', 'e4d5', 'c6a5'],
    },
  },
  {
    name: 'tactic: a knight left hanging on e4',
    shown: shown(VIENNA, VIENNA_BEFORE, 'f6e4', ['e4', 'e5', 'Nc3', 'Nf6', 'f4', 'Nxe4']),
    playerColor: 'white',
    line: {
      bestUci: 'c3e4',
      bestSan: 'Nxe4',
      evalCpWhite: 180,
      mateWhite: null,
      pvUci: ['c3e4', 'd7d5', 'e4g3', 'e5f4'],
    },
  },
  {
    name: 'tactic reviewed: Black took on e4 instead of exf4',
    shown: shown(VIENNA, VIENNA_BEFORE, 'f6e4', ['e4', 'e5', 'Nc3', 'Nf6', 'f4', 'Nxe4']),
    playerColor: 'black',
    reviewed: {
      fenBefore: VIENNA_BEFORE,
      fenAfter: VIENNA,
      uci: 'f6e4',
      bestUci: 'e5f4',
      bestSan: 'exf4',
      bestText: describeMove(VIENNA_BEFORE, 'e5f4'),
      playedText: describeMove(VIENNA_BEFORE, 'f6e4'),
      evalCpWhite: 180,
      mateWhite: null,
      classification: 'mistake',
    },
  },
  {
    name: 'endgame: king and pawn against king',
    shown: shown(PAWN_ENDGAME, PAWN_ENDGAME_BEFORE, 'f5e6', []),
    playerColor: 'white',
    line: {
      bestUci: 'e6d6',
      bestSan: 'Kd6',
      evalCpWhite: 900,
      mateWhite: null,
      pvUci: ['e6d6', 'e8d8', 'e5e6', 'd8e8'],
    },
  },
];

/** The request each situation sends for each question. */
export function vectorRequests(): { name: string; request: CoachRequest }[] {
  return SITUATIONS.flatMap(({ name, ...situation }) =>
    VECTOR_QUESTIONS.map((question) => ({
      name: `${name} — ${question}`,
      request: buildTurnContext({ ...situation, question, history: [] }).request,
    })),
  );
}
