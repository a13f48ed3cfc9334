// Questions offered as chips under the coach chat, by where the chat is shown.

export type CoachPlace = 'bot_game' | 'analysis_reviewed' | 'analysis';

export const COACH_SUGGESTIONS: Readonly<Record<CoachPlace, readonly string[]>> = {
  bot_game: ['Quel est mon plan ?', 'Pourquoi ce coup du bot ?', 'Suis-je en danger ?'],
  analysis_reviewed: [
    'Pourquoi ce verdict ?',
    'Quel était le bon plan ?',
    'Que retenir de ce coup ?',
  ],
  analysis: ['Quel est le plan ici ?', 'Qui est mieux et pourquoi ?'],
};

export const COACH_EMPTY_TEXT =
  "Pose une question sur la position, ou choisis une suggestion. Les conseils s'appuient sur Stockfish.";
