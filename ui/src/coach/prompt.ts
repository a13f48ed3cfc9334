// The coach request record and the prompt built from it for the Ollama and cloud providers.
import type { Classification } from '../chess/classify';
import { factsForQuestion } from './factsCoach';

export interface CoachHistoryEntry {
  role: 'player' | 'coach';
  text: string;
}

/** One question about a position; also the body sent to the companion server. */
export interface CoachRequest {
  fen: string;
  lastMoveSan?: string;
  bestMoveSan?: string;
  pvSan?: string[];
  openingName?: string;
  /** Centipawns, White's view. */
  evalCp?: number;
  classification?: Classification;
  question?: string;
  boardText?: string;
  facts?: string[];
  planText?: string[];
  bestMoveText?: string;
  lastMoveText?: string;
  playerColor?: 'white' | 'black';
  history?: CoachHistoryEntry[];
  hintLevel?: 1 | 2 | 3;
}

export interface CoachPrompt {
  system: string;
  user: string;
}

const SYSTEM_LINES = [
  "Tu es le Coach d'Échecs officiel de PawnForge (niveau Maître FIDE pédagogue).",
  "RÈGLE ABSOLUE : Ne calcule jamais de variantes au hasard. Appuie-toi UNIQUEMENT sur l'évaluation et le meilleur coup Stockfish fournis dans le contexte.",
  'Réponds en français, directement au joueur (tutoiement), en 2 à 5 phrases simples et concrètes.',
  'Écris toujours les coups en toutes lettres (exemple : « cavalier en f3 »), jamais en notation abrégée.',
  "Tu rédiges à partir des FAITS VÉRIFIÉS fournis : n'invente aucune menace, aucune case, aucun coup. Si les faits ne répondent pas à la question, dis-le.",
];

const HINT_LINES: Partial<Record<number, string>> = {
  1: "MODE INDICE NIVEAU 1 : Donne uniquement une piste stratégique ou la zone de l'échiquier à regarder, SANS révéler ni la pièce ni la case.",
  2: "MODE INDICE NIVEAU 2 : Indique quelle pièce mérite l'attention, SANS donner la case d'arrivée.",
};

/** Pawns with two decimals and a point: -125 → '-1.25'. */
export function formatPawns(evalCp: number): string {
  return (evalCp / 100).toFixed(2);
}

const present = (text: string | undefined): text is string => text !== undefined && text !== '';
const nonEmpty = <T>(list: readonly T[] | undefined): list is readonly T[] =>
  list !== undefined && list.length > 0;

export function buildCoachPrompt(req: CoachRequest): CoachPrompt {
  const system = [...SYSTEM_LINES];
  const hint = req.hintLevel !== undefined ? HINT_LINES[req.hintLevel] : undefined;
  if (hint) system.push(hint);

  const user: string[] = [];
  user.push(
    present(req.boardText)
      ? `Pièces sur l'échiquier — ${req.boardText}`
      : `Position FEN : ${req.fen}`,
  );
  if (req.playerColor)
    user.push(
      `Le joueur que tu conseilles a les ${req.playerColor === 'black' ? 'Noirs' : 'Blancs'}.`,
    );
  if (present(req.openingName)) user.push(`Ouverture reconnue : ${req.openingName}`);
  const lastMove = present(req.lastMoveText) ? req.lastMoveText : req.lastMoveSan;
  if (present(lastMove)) user.push(`Dernier coup joué : ${lastMove}`);
  if (present(req.classification)) user.push(`Verdict moteur : ${req.classification}`);
  if (typeof req.evalCp === 'number')
    user.push(
      `Évaluation exacte Stockfish : ${formatPawns(req.evalCp)} pions (du point de vue des Blancs)`,
    );
  const best = present(req.bestMoveText) ? req.bestMoveText : req.bestMoveSan;
  if (present(best)) user.push(`Meilleur coup calculé par Stockfish : ${best}`);
  const asked = factsForQuestion(req.question ?? '', req.facts ?? []);
  if (asked.label) user.push(`Question comprise : ${asked.label}.`);
  if (nonEmpty(asked.facts)) user.push('FAITS VÉRIFIÉS :', ...asked.facts.map((f) => `- ${f}`));
  if (nonEmpty(req.planText))
    user.push(`Suite probable selon Stockfish : ${req.planText.join(' ; puis ')}`);
  else if (nonEmpty(req.pvSan)) user.push(`Suite optimale Stockfish (PV) : ${req.pvSan.join(' ')}`);
  for (const h of req.history ?? [])
    user.push(`${h.role === 'player' ? 'Joueur' : 'Coach'} (avant) : ${h.text}`);
  user.push(
    present(req.question)
      ? `Question du joueur : ${req.question}`
      : 'Explique clairement pourquoi le coup de Stockfish est fort et quels sont les plans.',
  );
  return { system: system.join('\n'), user: user.join('\n') };
}
