// The diagnosis in words: three training priorities and a short synthesis, written only from
// the figures, worded as the companion server's (server/chesscom/scan_texts.cpp).
import type { DiagnosisFigures, OpeningFigure, Phase, PhaseNumbers } from './diagnosisFigures';

type Figures = Pick<
  DiagnosisFigures,
  | 'gamesAnalyzed'
  | 'wins'
  | 'draws'
  | 'losses'
  | 'overallWinRatePct'
  | 'overallAccuracy'
  | 'phaseAccuracy'
  | 'phaseBlunders'
  | 'phaseMoves'
  | 'bestOpenings'
  | 'weakestOpenings'
  | 'timeManagement'
  | 'totalBlunders'
  | 'criticalBlunders'
>;

const ORDER: readonly Phase[] = ['opening', 'middlegame', 'endgame'];

const TITLES: Record<Phase, string> = {
  opening: 'Ouverture (coups 1 à 10)',
  middlegame: 'Milieu de jeu (coups 11 à 26)',
  endgame: 'Finale (à partir du coup 27)',
};

const NAMES: Record<Phase, string> = {
  opening: "l'ouverture",
  middlegame: 'le milieu de jeu',
  endgame: 'la finale',
};

const ADVICE: Record<Phase, string> = {
  opening: "Revois les premiers coups de tes ouvertures et développe tes pièces avant d'attaquer.",
  middlegame:
    "Avant chaque coup, cherche les pièces attaquées ou non défendues, les tiennes comme celles de l'adversaire.",
  endgame:
    "Travaille les finales de base : roi actif, pions passés, et calcule jusqu'au bout avant d'échanger.",
};

/** "71,3", "52": one decimal, a comma, no ",0". */
export function frenchNumber(value: number): string {
  const text = value.toFixed(1);
  return (text.endsWith('.0') ? text.slice(0, -2) : text).replace('.', ',');
}

const counted = (n: number, one: string, many: string) => `${n} ${n > 1 ? many : one}`;

interface PhaseFigures {
  accuracy: PhaseNumbers;
  blunders: PhaseNumbers;
  moves: PhaseNumbers;
}

/** Phases that have moves, weakest first (lower accuracy, then more blunders). */
function phasesWeakestFirst(f: PhaseFigures): Phase[] {
  return ORDER.filter((p) => f.moves[p] > 0).sort(
    (a, b) => f.accuracy[a] - f.accuracy[b] || f.blunders[b] - f.blunders[a],
  );
}

const phaseWeight = (f: PhaseFigures, p: Phase) => 100 - f.accuracy[p] + 6 * f.blunders[p];

function phaseLine(f: PhaseFigures, p: Phase, verdict: string): string {
  return (
    `${TITLES[p]} : ${frenchNumber(f.accuracy[p])} % de précision et ` +
    `${counted(f.blunders[p], 'gaffe', 'gaffes')} sur ` +
    `${counted(f.moves[p], 'coup joué', 'coups joués')}, ${verdict}. ${ADVICE[p]}`
  );
}

const openingName = (o: OpeningFigure) => `${o.name} (${o.eco})`;

const phasesOf = (s: Figures): PhaseFigures => ({
  accuracy: s.phaseAccuracy,
  blunders: s.phaseBlunders,
  moves: s.phaseMoves,
});

/** Three priorities, the most pressing first (fewer only without any move). */
export function trainingPriorities(s: Figures): string[] {
  const c: { weight: number; text: string }[] = [];
  const f = phasesOf(s);
  const phases = phasesWeakestFirst(f);
  const { impulsiveBlunders: impulsive, timeTroubleBlunders: trouble } = s.timeManagement;
  if (phases.length > 0)
    c.push({
      weight: phaseWeight(f, phases[0]),
      text: phaseLine(f, phases[0], 'ta phase la plus fragile'),
    });
  if (impulsive > 0)
    c.push({
      weight: 20 * impulsive,
      text:
        `${counted(impulsive, 'gaffe jouée', 'gaffes jouées')} en moins de 2,5 s alors qu'il ` +
        "restait plus d'une minute à la pendule : quand la position se tend, prends quelques " +
        'secondes pour vérifier les menaces avant de jouer.',
    });
  if (trouble > 0)
    c.push({
      weight: 15 * trouble,
      text:
        `${counted(trouble, 'gaffe commise', 'gaffes commises')} avec moins de 20 s à la ` +
        "pendule : joue plus vite les coups simples de l'ouverture pour garder du temps pour la " +
        'fin de partie.',
    });
  if (s.criticalBlunders.length > 0) {
    const worst = Math.max(0, ...s.criticalBlunders.map((b) => b.evalDropPawns));
    c.push({
      weight: 10 + 4 * s.totalBlunders,
      text:
        `${counted(s.totalBlunders, 'gaffe', 'gaffes')} au total, la pire a coûté ` +
        `${frenchNumber(worst)} pions : rejoue tes erreurs critiques jusqu'à trouver le coup de ` +
        'Stockfish.',
    });
  }
  const weak = s.weakestOpenings[0];
  if (weak)
    c.push({
      weight: (50 - weak.winRatePct) / 2 + 4 * weak.games,
      text:
        `${openingName(weak)} : ${frenchNumber(weak.winRatePct)} % de réussite sur ` +
        `${counted(weak.games, 'partie', 'parties')}. Revois ses plans typiques ou remplace-la ` +
        'par une ouverture que tu maîtrises mieux.',
    });
  const strong = s.bestOpenings[0];
  if (strong)
    c.push({
      weight: 3,
      text:
        `Garde ${openingName(strong)} : ${frenchNumber(strong.winRatePct)} % de réussite sur ` +
        `${counted(strong.games, 'partie', 'parties')}, c'est ton ouverture la plus rentable.`,
    });
  if (phases.length > 1)
    c.push({
      weight: phaseWeight(f, phases[1]) / 2,
      text: phaseLine(f, phases[1], 'à consolider'),
    });
  if (s.gamesAnalyzed > 0)
    c.push({
      weight: 1,
      text:
        `Précision moyenne de ${frenchNumber(s.overallAccuracy)} % sur ` +
        `${counted(s.gamesAnalyzed, 'partie', 'parties')} : ouvre le Bilan de tes parties et ` +
        'compare chaque imprécision au coup de Stockfish.',
    });
  // Stable: equal weights keep the order above.
  c.sort((a, b) => b.weight - a.weight);
  return c.slice(0, 3).map((x) => x.text);
}

export function coachSynthesis(s: Figures): string {
  if (s.gamesAnalyzed === 0) return '';
  let text =
    `Sur ${counted(s.gamesAnalyzed, 'partie', 'parties')}, tu marques ` +
    `${frenchNumber(s.overallWinRatePct)} % des points (${counted(s.wins, 'victoire', 'victoires')}, ` +
    `${counted(s.draws, 'nulle', 'nulles')}, ${counted(s.losses, 'défaite', 'défaites')}) avec une ` +
    `précision moyenne de ${frenchNumber(s.overallAccuracy)} %.`;
  const f = phasesOf(s);
  const phases = phasesWeakestFirst(f);
  if (phases.length > 1) {
    const weak = phases[0];
    const strong = phases[phases.length - 1];
    text +=
      ` Ta phase la plus solide : ${NAMES[strong]} (${frenchNumber(f.accuracy[strong])} %) ; ` +
      `la plus fragile : ${NAMES[weak]} (${frenchNumber(f.accuracy[weak])} %, ` +
      `${counted(f.blunders[weak], 'gaffe', 'gaffes')}).`;
  } else if (phases.length === 1) {
    text += ` Tous les coups analysés sont dans ${NAMES[phases[0]]} (${frenchNumber(f.accuracy[phases[0]])} %).`;
  }
  const { impulsiveBlunders: impulsive, timeTroubleBlunders: trouble } = s.timeManagement;
  text +=
    s.totalBlunders === 0
      ? ' Stockfish ne relève aucune gaffe.'
      : ` Stockfish relève ${counted(s.totalBlunders, 'gaffe', 'gaffes')}, dont ${impulsive} par ` +
        `impulsivité et ${trouble} en Zeitnot.`;
  const best = s.bestOpenings[0];
  const weak = s.weakestOpenings[0];
  if (best || weak) {
    text += ' Ouverture';
    if (best) {
      text += ` la plus rentable : ${best.name} (${frenchNumber(best.winRatePct)} %)`;
      if (weak) text += ' ;';
    }
    if (weak) text += ` la plus fragile : ${weak.name} (${frenchNumber(weak.winRatePct)} %)`;
    text += '.';
  }
  return text;
}
