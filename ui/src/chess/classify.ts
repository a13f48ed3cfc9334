import { describeEval } from './notation';

export type Classification =
  | 'brilliant'
  | 'great'
  | 'best'
  | 'excellent'
  | 'good'
  | 'theory'
  | 'inaccuracy'
  | 'mistake'
  | 'blunder'
  | 'missed_win';

/** Every class, from the finest move to the worst; the order of the summary rows. */
export const CLASSIFICATIONS: readonly Classification[] = [
  'brilliant',
  'great',
  'best',
  'excellent',
  'good',
  'theory',
  'inaccuracy',
  'mistake',
  'blunder',
  'missed_win',
];

export type StyleKey = Classification;

export interface ClassificationStyle {
  key: StyleKey;
  label: string;
  /** Plural label of the summary row. */
  plural: string;
  /** Annotation glyph ("!!", "?"); empty for the plain classes. */
  glyph: string;
  /** CSS colours: move-list dot, verdict card border and background. */
  dot: string;
  border: string;
  background: string;
}

function rgba(hex: string, alpha: number): string {
  const n = parseInt(hex.slice(1), 16);
  return `rgba(${n >> 16}, ${(n >> 8) & 255}, ${n & 255}, ${alpha})`;
}

function style(
  key: StyleKey,
  [label, plural, glyph]: [string, string, string],
  dot: string,
  border: string,
  bg: string,
  a: [number, number],
): ClassificationStyle {
  return { key, label, plural, glyph, dot, border: rgba(border, a[0]), background: rgba(bg, a[1]) };
}

export const CLASSIFICATION_STYLES: Readonly<Record<StyleKey, ClassificationStyle>> = {
  brilliant: style(
    'brilliant',
    ['Brillant', 'Brillants', '!!'],
    '#22d3ee',
    '#0891b2',
    '#083344',
    [0.7, 0.5],
  ),
  great: style(
    'great',
    ['Très bon coup', 'Très bons coups', '!'],
    '#60a5fa',
    '#2563eb',
    '#172554',
    [0.6, 0.4],
  ),
  best: style(
    'best',
    ['Meilleur coup', 'Meilleurs coups', ''],
    '#22c55e',
    '#15803d',
    '#052e16',
    [0.6, 0.4],
  ),
  excellent: style(
    'excellent',
    ['Excellent', 'Excellents', ''],
    '#10b981',
    '#059669',
    '#022c22',
    [0.6, 0.4],
  ),
  good: style('good', ['Bon coup', 'Bons coups', ''], '#0ea5e9', '#0369a1', '#082f49', [0.6, 0.4]),
  theory: style('theory', ['Théorie', 'Théorie', ''], '#a8a29e', '#78716c', '#292524', [0.6, 0.4]),
  inaccuracy: style(
    'inaccuracy',
    ['Imprécision', 'Imprécisions', '?!'],
    '#facc15',
    '#a16207',
    '#422006',
    [0.6, 0.4],
  ),
  mistake: style(
    'mistake',
    ['Erreur', 'Erreurs', '?'],
    '#f97316',
    '#c2410c',
    '#431407',
    [0.6, 0.4],
  ),
  blunder: style(
    'blunder',
    ['Grosse erreur', 'Grosses erreurs', '??'],
    '#ef4444',
    '#b91c1c',
    '#450a0a',
    [0.7, 0.5],
  ),
  missed_win: style(
    'missed_win',
    ['Gain manqué', 'Gains manqués', '?'],
    '#e11d48',
    '#be123c',
    '#4c0519',
    [0.7, 0.5],
  ),
};

/** Style of any class a review may carry; an unknown value takes the "good" style. */
export function styleFor(classification: string): ClassificationStyle {
  return (
    (CLASSIFICATION_STYLES as Record<string, ClassificationStyle>)[classification] ??
    CLASSIFICATION_STYLES.good
  );
}

/** One decimal, halves up; the 12-digit pass keeps 40.05 from reading as 40.0499999. */
export function round1(value: number): number {
  return Math.round(Number((value * 10).toPrecision(12))) / 10;
}

/** Verdict from the mover's winning chances (percent) before and after the move. */
export function classifyLoss(before: number, after: number): Classification {
  const loss = Math.max(0, before - after);
  if (loss <= 2) return 'excellent';
  if (loss <= 5) return 'good';
  if (loss <= 10) return 'inaccuracy';
  if (loss <= 20) return 'mistake';
  return 'blunder';
}

export function moveAccuracy(before: number, after: number): number {
  const loss = Math.max(0, before - after);
  const value = 103.1668 * Math.exp(-0.04354 * loss) - 3.1669;
  return round1(Math.min(100, Math.max(0, value)));
}

const upperFirst = (text: string): string => text.charAt(0).toUpperCase() + text.slice(1);
const lowerFirst = (text: string): string => text.charAt(0).toLowerCase() + text.slice(1);

/** The French comment of a reviewed move. */
export function verdictText(
  classification: Classification,
  isEngineBest: boolean,
  bestSentence: string,
  cpBefore: number,
  mateBefore: number | null,
  cpAfter: number,
  mateAfter: number | null,
): string {
  const before = describeEval(cpBefore, mateBefore);
  const after = describeEval(cpAfter, mateAfter);
  const transition =
    before === after ? `On reste sur : ${after}.` : `On passe de « ${before} » à « ${after} ».`;
  const best = lowerFirst(bestSentence);
  switch (classification) {
    case 'brilliant':
    case 'great':
    case 'best':
    case 'excellent':
      return `${isEngineBest ? 'Le meilleur coup de la position.' : 'Excellent coup.'} ${upperFirst(after)}.`;
    case 'theory':
      return `Coup de la théorie. ${upperFirst(after)}.`;
    case 'good':
      return `Rien de grave. ${upperFirst(after)}.`;
    case 'inaccuracy':
      return `${transition} Un peu mieux : ${best}.`;
    case 'mistake':
    case 'blunder':
    case 'missed_win':
      return `${transition} Il fallait jouer : ${best}.`;
  }
}
