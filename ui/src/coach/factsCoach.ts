// The coach without a model: reads which question was asked and answers it in a few French
// sentences drawn only from the request's computed facts, ending with one thing to do. The
// server's facts_coach.cpp writes the same bytes for the same request (data/vectors/coach.json).
import { makeSquare } from 'chessops';
import type { Classification } from '../chess/classify';
import { PIECE_WORDS } from '../chess/pieceWords';
import { lenientPosition } from '../chess/position';
import { frenchSpaces, lowerFirst } from './frenchText';
import { KNOWN_QUESTIONS, pieceAsked, readIntent, type CoachIntent } from './intent';
import { PIECE_NAME_FR } from './pieceWords';
import type { CoachRequest } from './prompt';

export const UNKNOWN_OPENING = 'Je n’ai pas compris la question ; voici l’essentiel.';
export const KNOWN_LIST_TITLE = 'Questions que je comprends :';

type FactKind =
  | 'eval'
  | 'check'
  | 'material'
  | 'hanging'
  | 'attacked'
  | 'fork'
  | 'pin'
  | 'development'
  | 'king_center'
  | 'other';

interface Fact {
  kind: FactKind;
  /** The player's own side ("du joueur"), else the opponent's. */
  mine: boolean;
  text: string;
}

function kindOf(text: string): FactKind {
  if (text.startsWith('Évaluation de Stockfish')) return 'eval';
  if (text.includes('est en échec')) return 'check';
  if (text.includes('atériel')) return 'material';
  if (text.includes('attaquée et non défendue')) return 'hanging';
  if (text.includes('attaquée par une pièce moins chère')) return 'attacked';
  if (text.startsWith('Fourchette')) return 'fork';
  if (text.includes('clouée')) return 'pin';
  if (text.includes('à développer')) return 'development';
  if (text.includes('encore au centre')) return 'king_center';
  return 'other';
}

const readFacts = (facts: readonly string[]): Fact[] =>
  facts.map((text) => ({ kind: kindOf(text), mine: text.includes('du joueur'), text }));

/** The first fact of the first listed kind and side that exists. */
function pick(facts: readonly Fact[], wanted: readonly [FactKind, boolean][]): Fact | undefined {
  for (const [kind, mine] of wanted) {
    const f = facts.find((x) => x.kind === kind && x.mine === mine);
    if (f) return f;
  }
  return undefined;
}

/** "fact." without its final full stop, first letter lowered, for use inside a sentence. */
const inner = (text: string) => lowerFirst(text.replace(/\.$/, ''));

/** "Ton pion e4 est attaqué" from "ton pion e4 est attaqué". */
const sentence = (clause: string) =>
  (/^[a-z]/.test(clause) ? clause[0]!.toUpperCase() + clause.slice(1) : clause) + '.';

const FEMININE = new Set(['tour', 'dame']);
const isFeminine = (label: string) => FEMININE.has(label.split(' ')[0] ?? '');
const withArticle = (label: string) => `${isFeminine(label) ? 'la' : 'le'} ${label}`;
const agreed = (label: string, word: string) => (isFeminine(label) ? `${word}e` : word);
/** "ton fou c4" for the player's piece, "le fou c4 adverse" for the opponent's. */
const owned = (label: string, mine: boolean) =>
  mine ? `${isFeminine(label) ? 'ta' : 'ton'} ${label}` : `${withArticle(label)} adverse`;
const attackers = (by: string) => by.split(' et ').map(withArticle).join(' et ');

// "Pièce … : tour d4 (par pion e5 et fou b2)."
const TARGET_BY = /:\s*([a-z]+ [a-h][1-8]) \(par ([^)]*)\)/;
// "Fourchette … : cavalier e5 attaque dame d8 et tour h8."
const FORK = /:\s*([a-z]+ [a-h][1-8]) attaque (.*)\.$/;
const LIST = /:\s*(.*)\.$/;

/** The piece a fact is about ("tour d4"), when it names one. */
function pieceOfFact(text: string): string | undefined {
  return TARGET_BY.exec(text)?.[1];
}

/** A fact as a clause addressed to the player: "ton pion e4 est attaqué par le cavalier f6…". */
function clause(f: Fact): string {
  const t = TARGET_BY.exec(f.text);
  switch (f.kind) {
    case 'check':
      return f.mine ? 'ton roi est en échec' : 'le roi adverse est en échec';
    case 'king_center':
      return f.mine ? 'ton roi est encore au centre' : 'le roi adverse est encore au centre';
    case 'material': {
      const m = /a (\d+ points?) de matériel de (plus|moins)/.exec(f.text);
      return m ? `tu as ${m[1]} de matériel de ${m[2]}` : 'le matériel est égal';
    }
    case 'hanging':
      if (t)
        return `${owned(t[1]!, f.mine)} est ${agreed(t[1]!, 'attaqué')} par ${attackers(t[2]!)} et n’est pas ${agreed(t[1]!, 'défendu')}`;
      break;
    case 'attacked':
      if (t)
        return `${owned(t[1]!, f.mine)} est ${agreed(t[1]!, 'attaqué')} par une pièce moins chère, ${attackers(t[2]!)}`;
      break;
    case 'pin':
      if (t)
        return `${owned(t[1]!, f.mine)} est ${agreed(t[1]!, 'cloué')} sur son roi par ${attackers(t[2]!)}`;
      break;
    case 'fork': {
      const m = FORK.exec(f.text);
      if (m)
        return `${owned(m[1]!, f.mine)} fait une fourchette sur ${m[2]!.split(' et ').map(withArticle).join(' et ')}`;
      break;
    }
    case 'development': {
      const m = LIST.exec(f.text);
      if (!m) break;
      const items = m[1]!.split(', ');
      const verb =
        items.length > 1 ? 'ne sont pas encore développés' : 'n’est pas encore développé';
      return f.mine
        ? `${listFr(items.map((i) => `ton ${i}`))} ${verb}`
        : `chez l’adversaire, ${listFr(items.map((i) => `le ${i}`))} ${verb}`;
    }
    default:
      break;
  }
  return inner(f.text);
}

function listFr(items: readonly string[]): string {
  if (items.length <= 1) return items.join('');
  return `${items.slice(0, -1).join(', ')} et ${items[items.length - 1]}`;
}

const VERDICT: Record<Classification, string> = {
  brilliant: 'coup brillant',
  great: 'très bon coup',
  best: 'meilleur coup',
  excellent: 'excellent coup',
  good: 'bon coup',
  theory: 'coup de la théorie',
  inaccuracy: 'imprécision',
  mistake: 'erreur',
  blunder: 'grosse erreur',
  missed_win: 'occasion de gain manquée',
};
const BAD: readonly Classification[] = ['inaccuracy', 'mistake', 'blunder', 'missed_win'];

interface Context {
  req: CoachRequest;
  facts: Fact[];
  best?: string;
  plan: string[];
}

function answerBest(c: Context): string[] {
  if (!c.best)
    return [
      'Stockfish n’a pas encore donné de meilleur coup pour cette position.',
      'Lance l’analyse, puis repose-moi la question.',
    ];
  const out = [`Le meilleur coup selon Stockfish : ${inner(c.best)}.`];
  if (c.plan.length > 1)
    out.push(`La suite probable : ${c.plan.slice(1).map(inner).join(' ; puis ')}.`);
  const why = pick(c.facts, [
    ['hanging', false],
    ['fork', true],
    ['hanging', true],
    ['check', false],
    ['eval', false],
  ]);
  if (why) out.push(why.kind === 'eval' ? why.text : `À savoir : ${clause(why)}.`);
  out.push('Joue-le, puis regarde ce que ton adversaire peut répondre.');
  return out;
}

function answerLastMove(c: Context): string[] {
  const last = c.req.lastMoveText;
  const cls = c.req.classification;
  const out: string[] = [];
  if (!last) out.push('Aucun coup n’a encore été joué dans cette position.');
  else if (cls)
    out.push(`Le dernier coup (${inner(last)}) est jugé « ${VERDICT[cls]} » par Stockfish.`);
  else
    out.push(
      `Le dernier coup (${inner(last)}) n’a pas encore de verdict : lance la revue de la partie pour que Stockfish le juge.`,
    );
  const bad = cls !== undefined && BAD.includes(cls);
  if (bad && c.best) out.push(`Il valait mieux : ${inner(c.best)}.`);
  const seen = pick(c.facts, [
    ['hanging', true],
    ['fork', false],
    ['check', true],
    ['hanging', false],
  ]);
  if (seen) out.push(`Sur l’échiquier, ${clause(seen)}.`);
  if (bad) out.push('Avant chaque coup, vérifie quelles pièces il laisse sans défense.');
  else if (c.best) out.push(`Pour la suite, Stockfish propose : ${inner(c.best)}.`);
  else out.push('Pour la suite, demande-moi le meilleur coup.');
  return out;
}

const THREATS: readonly [FactKind, boolean][] = [
  ['check', true],
  ['hanging', true],
  ['fork', false],
  ['attacked', true],
  ['pin', true],
];

function answerThreat(c: Context): string[] {
  const threats = THREATS.flatMap(([kind, mine]) =>
    c.facts.filter((f) => f.kind === kind && f.mine === mine),
  );
  const first = threats[0];
  if (!first) {
    const out = [
      'Je ne vois pas de menace directe : aucune de tes pièces n’est attaquée sans défense.',
    ];
    const chance = pick(c.facts, [
      ['hanging', false],
      ['fork', true],
    ]);
    if (chance) out.push(`Au contraire, ${clause(chance)}.`);
    out.push(
      c.best
        ? `Profites-en : ${inner(c.best)}.`
        : 'Garde l’habitude de regarder les pièces attaquées après chaque coup adverse.',
    );
    return out;
  }
  const out = [`Attention : ${clause(first)}.`];
  if (threats[1]) out.push(sentence(clause(threats[1])));
  const label = pieceOfFact(first.text);
  if (first.kind === 'check') out.push('Sors d’abord ton roi de l’échec.');
  else if (first.kind === 'fork')
    out.push('Sauve la pièce la plus chère et cherche à protéger l’autre.');
  else if (label)
    out.push(
      isFeminine(label)
        ? `Mets ta ${label} à l’abri ou défends-la.`
        : `Mets ton ${label} à l’abri ou défends-le.`,
    );
  else out.push('Mets la pièce menacée à l’abri.');
  return out;
}

const evalFact = (c: Context) => pick(c.facts, [['eval', false]]);

function answerPlan(c: Context): string[] {
  const out: string[] = [];
  const ev = evalFact(c);
  if (ev) out.push(ev.text);
  out.push(
    c.plan.length > 0
      ? `Le plan de Stockfish : ${c.plan.map(inner).join(' ; puis ')}.`
      : 'Stockfish n’a pas encore de plan pour cette position.',
  );
  const dev = pick(c.facts, [['development', true]]);
  const king = pick(c.facts, [['king_center', true]]);
  const note = dev ?? king;
  if (note) out.push(sentence(clause(note)));
  if (dev) out.push('Développe d’abord ces pièces, puis mets ton roi à l’abri en roquant.');
  else if (king) out.push('Pense à mettre ton roi à l’abri en roquant.');
  else if (c.best) out.push(`Premier pas : ${inner(c.best)}.`);
  else out.push('Lance l’analyse, puis repose-moi la question.');
  return out;
}

function answerBetter(c: Context): string[] {
  const ev = evalFact(c);
  const out = [ev ? ev.text : 'Stockfish n’a pas encore évalué cette position.'];
  const mat = pick(c.facts, [['material', false]]);
  if (mat) out.push(sentence(clause(mat)));
  const why = pick(c.facts, [
    ['hanging', true],
    ['hanging', false],
    ['fork', true],
    ['fork', false],
    ['check', true],
    ['check', false],
    ['king_center', false],
    ['king_center', true],
  ]);
  if (why) out.push(`Ce qui pèse : ${clause(why)}.`);
  out.push(
    c.best
      ? `Pour garder ou prendre l’avantage : ${inner(c.best)}.`
      : 'Lance l’analyse pour savoir qui est mieux.',
  );
  return out;
}

function answerPiece(c: Context): string[] {
  const role = pieceAsked(c.req.question ?? '') ?? 'bishop';
  const noun = PIECE_NAME_FR[role];
  const feminine = FEMININE.has(noun);
  const pos = lenientPosition(c.req.fen);
  const color = c.req.playerColor ?? pos?.turn ?? 'white';
  const squares = pos ? [...pos.board.pieces(color, role)].map(makeSquare) : [];
  const out: string[] = [];
  if (squares.length === 0) out.push(`Tu n’as plus de ${noun}.`);
  else if (squares.length === 1)
    out.push(`${feminine ? 'Ta' : 'Ton'} ${noun} est en ${squares[0]}.`);
  else out.push(`Tes ${PIECE_WORDS[role].plural} sont en ${listFr(squares)}.`);
  const labels = squares.map((sq) => `${noun} ${sq}`);
  const about = c.facts.find((f) => f.kind !== 'eval' && labels.some((l) => f.text.includes(l)));
  if (about) out.push(sentence(clause(about)));
  const best = c.best ?? '';
  const castles = /^(Petit|Grand) roque/.test(best) && (role === 'king' || role === 'rook');
  const moves =
    castles || labels.some((l) => best.startsWith(`Le ${l} `) || best.startsWith(`La ${l} `));
  if (squares.length === 0)
    out.push(
      c.best ? `Le coup de Stockfish : ${inner(c.best)}.` : 'Demande-moi plutôt le meilleur coup.',
    );
  else if (moves) out.push(`C’est justement la pièce à jouer : ${inner(best)}.`);
  else if (about?.kind === 'development') {
    const idle = labels.find((l) => about.text.includes(l))!;
    out.push(`Sors ton ${idle} vers une case active, d’où il contrôle le centre.`);
  } else if (c.best)
    out.push(`Pour l’instant, le coup de Stockfish est ailleurs : ${inner(c.best)}.`);
  else
    out.push(
      `Cherche-lui une case plus active, d’où ${feminine ? 'elle' : 'il'} contrôle le centre.`,
    );
  return out;
}

function answerOpening(c: Context): string[] {
  const name = c.req.openingName;
  const out = [
    name
      ? `Cette partie suit l’ouverture : ${name}.`
      : 'Je ne reconnais pas d’ouverture connue dans cette partie.',
  ];
  const dev = pick(c.facts, [
    ['development', true],
    ['king_center', true],
  ]);
  if (dev) out.push(sentence(clause(dev)));
  if (!c.best) out.push('Développe tes cavaliers et tes fous, puis roque.');
  else if (name) out.push(`Pour continuer dans l’esprit de l’ouverture : ${inner(c.best)}.`);
  else out.push(`Ici, le coup de Stockfish : ${inner(c.best)}.`);
  return out;
}

function answerUnknown(c: Context): string[] {
  const out = [UNKNOWN_OPENING];
  const ev = evalFact(c);
  if (ev) out.push(ev.text);
  const useful = pick(c.facts, [
    ['check', true],
    ['hanging', true],
    ['fork', false],
    ['hanging', false],
    ['fork', true],
  ]);
  if (useful) out.push(sentence(clause(useful)));
  if (c.best) out.push(`Le coup de Stockfish : ${inner(c.best)}.`);
  return out;
}

const ANSWERS: Record<CoachIntent, (c: Context) => string[]> = {
  best: answerBest,
  last_move: answerLastMove,
  threat: answerThreat,
  plan: answerPlan,
  better: answerBetter,
  piece: answerPiece,
  opening: answerOpening,
  unknown: answerUnknown,
};

// What a model is told it was asked, and the kinds of facts that answer it.
const INTENT_LABEL: Partial<Record<CoachIntent, string>> = {
  best: 'le meilleur coup et pourquoi',
  last_move: 'ce que vaut le dernier coup',
  threat: 'ce que menace l’adversaire',
  plan: 'le plan à suivre',
  better: 'qui est mieux et pourquoi',
  piece: 'que faire d’une pièce',
  opening: 'l’ouverture jouée',
};
const INTENT_FACTS: Partial<Record<CoachIntent, readonly FactKind[]>> = {
  best: ['eval', 'check', 'hanging', 'fork', 'pin'],
  last_move: ['eval', 'check', 'hanging', 'attacked', 'fork'],
  threat: ['check', 'hanging', 'attacked', 'fork', 'pin'],
  plan: ['eval', 'material', 'development', 'king_center'],
  better: ['eval', 'material', 'check', 'hanging', 'fork', 'king_center'],
  opening: ['development', 'king_center'],
};

export interface IntentFacts {
  intent: CoachIntent;
  /** "le meilleur coup et pourquoi"; absent when the question was not understood. */
  label?: string;
  facts: string[];
}

/**
 * The question's intent and only the facts that answer it, in their order; every fact when
 * the question was not understood. A piece question keeps the facts naming that piece.
 */
export function factsForQuestion(question: string, facts: readonly string[]): IntentFacts {
  const intent = readIntent(question);
  const label = INTENT_LABEL[intent];
  if (intent === 'unknown') return { intent, facts: [...facts] };
  let keep: (text: string) => boolean;
  if (intent === 'piece') {
    const noun = `${PIECE_NAME_FR[pieceAsked(question) ?? 'bishop']} `;
    keep = (t) => kindOf(t) === 'eval' || t.includes(noun);
  } else {
    const kinds = INTENT_FACTS[intent] ?? [];
    keep = (t) => kinds.includes(kindOf(t));
  }
  return { intent, ...(label ? { label } : {}), facts: facts.filter(keep) };
}

export interface FactsCoachAnswer {
  intent: CoachIntent;
  text: string;
}

/** The coach's answer to `req.question` from the request's facts alone. */
export function factsCoachAnswer(req: CoachRequest): FactsCoachAnswer {
  // Asked for nothing in particular, the coach explains the engine's move.
  const question = req.question?.trim() ?? '';
  const intent = question === '' ? 'best' : readIntent(question);
  const best = req.bestMoveText || undefined;
  const context: Context = {
    req,
    facts: readFacts(req.facts ?? []),
    plan: req.planText ?? [],
    ...(best ? { best } : {}),
  };
  let text = ANSWERS[intent](context).join(' ');
  if (intent === 'unknown')
    text += `\n${KNOWN_LIST_TITLE} ${KNOWN_QUESTIONS.map((q) => `« ${q} »`).join(', ')}.`;
  return { intent, text: frenchSpaces(text) };
}
