// Numbers and percentages as French readers write them: a decimal comma and a no-break space
// before the sign ("99,8 %"). Every percentage on screen goes through here.

const formats = new Map<number, Intl.NumberFormat>();

/** `n` in French notation with at most `digits` decimals: 99.84 → "99,8", 1234.5 → "1 234,5". */
export function frenchNumber(n: number, digits = 1): string {
  let format = formats.get(digits);
  if (!format) {
    format = new Intl.NumberFormat('fr-FR', { maximumFractionDigits: digits });
    formats.set(digits, format);
  }
  return format.format(n);
}

/** The no-break space that keeps "%" with its number. */
export const PERCENT_SIGN = '\u00a0%';

/** A percentage: 99.8 → "99,8 %", 100 → "100 %"; a value that is no number shows "–". */
export function percentText(n: number, digits = 1): string {
  return Number.isFinite(n) ? frenchNumber(n, digits) + PERCENT_SIGN : '–';
}
