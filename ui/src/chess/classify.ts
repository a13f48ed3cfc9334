import { describeEval } from './notation';

export type Classification =
  'brilliant' | 'great' | 'best' | 'good' | 'inaccuracy' | 'mistake' | 'blunder' | 'missed_win';

export type StyleKey = 'best' | 'good' | 'inaccuracy' | 'mistake' | 'blunder';

export interface ClassificationStyle {
  key: StyleKey;
  label: string;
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
  label: string,
  dot: string,
  border: string,
  bg: string,
  a: [number, number],
) {
  return { key, label, dot, border: rgba(border, a[0]), background: rgba(bg, a[1]) };
}

export const CLASSIFICATION_STYLES: Readonly<Record<StyleKey, ClassificationStyle>> = {
  best: style('best', 'Excellent', '#10b981', '#059669', '#022c22', [0.6, 0.4]),
  good: style('good', 'Bon coup', '#0ea5e9', '#0369a1', '#082f49', [0.6, 0.4]),
  inaccuracy: style('inaccuracy', 'Imprécision', '#facc15', '#a16207', '#422006', [0.6, 0.4]),
  mistake: style('mistake', 'Erreur', '#f97316', '#c2410c', '#431407', [0.6, 0.4]),
  blunder: style('blunder', 'Grosse erreur', '#ef4444', '#b91c1c', '#450a0a', [0.7, 0.5]),
};

/** Server reviews may carry the three extra classes (or anything): map them onto the five styles. */
export function styleFor(classification: string): ClassificationStyle {
  switch (classification) {
    case 'brilliant':
    case 'great':
    case 'best':
      return CLASSIFICATION_STYLES.best;
    case 'missed_win':
    case 'blunder':
      return CLASSIFICATION_STYLES.blunder;
    case 'inaccuracy':
    case 'mistake':
      return CLASSIFICATION_STYLES[classification];
    default:
      return CLASSIFICATION_STYLES.good;
  }
}

/** One decimal, halves up; the 12-digit pass keeps 40.05 from reading as 40.0499999. */
export function round1(value: number): number {
  return Math.round(Number((value * 10).toPrecision(12))) / 10;
}

/** Verdict from the mover's winning chances (percent) before and after the move. */
export function classifyLoss(before: number, after: number): Classification {
  const loss = Math.max(0, before - after);
  if (loss <= 2) return 'best';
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
      return `${isEngineBest ? 'Le meilleur coup de la position.' : 'Excellent coup.'} ${upperFirst(after)}.`;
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
