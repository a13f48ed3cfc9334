// Annotation marks (NAGs) as players read them: the six move marks and the usual symbols of
// positional judgement. NAGs without a usual symbol are kept in the text but not shown.

/** The move marks the editor offers, in the order of its menu. */
export const MOVE_MARKS: readonly { nag: number; glyph: string; name: string }[] = [
  { nag: 1, glyph: '!', name: 'Bon coup' },
  { nag: 2, glyph: '?', name: 'Erreur' },
  { nag: 3, glyph: '!!', name: 'Coup brillant' },
  { nag: 4, glyph: '??', name: 'Gaffe' },
  { nag: 5, glyph: '!?', name: 'Coup intéressant' },
  { nag: 6, glyph: '?!', name: 'Coup douteux' },
];

const GLYPHS: Record<number, string> = {
  1: '!',
  2: '?',
  3: '!!',
  4: '??',
  5: '!?',
  6: '?!',
  7: '□',
  10: '=',
  13: '∞',
  14: '⩲',
  15: '⩱',
  16: '±',
  17: '∓',
  18: '+−',
  19: '−+',
  22: '⨀',
  23: '⨀',
  32: '⟳',
  33: '⟳',
  36: '→',
  37: '→',
  40: '↑',
  41: '↑',
  132: '⇆',
  133: '⇆',
  138: '⊕',
  139: '⊕',
  140: '∆',
  146: 'N',
};

/** The symbol of a NAG, or null when it has no usual one. */
export function nagGlyph(nag: number): string | null {
  return GLYPHS[nag] ?? null;
}

/** Whether a NAG judges the move itself (one of the six marks) rather than the position. */
export const isMoveMark = (nag: number): boolean => nag >= 1 && nag <= 6;

/** The marks of a move with the given mark set in place of any other move mark; null clears. */
export function withMoveMark(nags: readonly number[] | undefined, mark: number | null): number[] {
  const rest = (nags ?? []).filter((n) => !isMoveMark(n));
  return mark === null ? rest : [mark, ...rest];
}
