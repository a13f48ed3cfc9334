// The explorer's words and figures as the player reads them.
import { frenchNumber, percentText } from '../common/percentText';
import type { WhiteResult } from './indexGame';
import { scorePercent, type Tally } from './explorerQuery';

export const EMPTY_TEXT = "Aucune de tes parties n'est passée par cette position.";

/** "1 partie", "12 parties", "1 234 parties". */
export function gamesText(n: number): string {
  return n === 1 ? '1 partie' : `${frenchNumber(n, 0)} parties`;
}

export function scoreText(t: Tally): string {
  return percentText(scorePercent(t));
}

export function buildingText(done: number, total: number): string {
  return `Préparation de l'explorateur : ${frenchNumber(done, 0)} / ${frenchNumber(total, 0)} parties`;
}

const RESULTS: Record<WhiteResult, string> = {
  '1-0': '1-0',
  '0-1': '0-1',
  '1/2-1/2': '½-½',
  '*': 'en cours',
};

export function resultText(result: WhiteResult): string {
  return RESULTS[result];
}

/** The day a game was played, or nothing for a record without a date. */
export function dayText(timestamp: number): string {
  return timestamp > 0 ? new Date(timestamp).toLocaleDateString('fr-FR') : '';
}

/** Shares of wins, draws and losses among decided games, in percent (all zero without one). */
export function resultShares(t: Tally): [number, number, number] {
  const decided = t.wins + t.draws + t.losses;
  if (decided === 0) return [0, 0, 0];
  return [(t.wins / decided) * 100, (t.draws / decided) * 100, (t.losses / decided) * 100];
}
