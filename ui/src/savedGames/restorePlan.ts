// What a restored backup will do to the library, found before anything changes: which of its
// games fit under the mode's cap and (web mode) in the browser's storage, and which games
// already there would have to go. The player is asked when anything would be left out.
import { isDesktop } from '../platform/bridge';
import { recordWrites, webTextFits } from '../platform/store';
import {
  loadSavedGames,
  recordTextLength,
  SAVED_GAMES_KEY,
  savedGamesCap,
  type SavedGame,
} from './library';

export interface RestorePlan {
  /** The backup's games that will be stored. */
  keep: SavedGame[];
  /** How many records the library keeps after the restore. */
  cap: number;
  /** Games of the backup (`keep` and those left out). */
  total: number;
  /** Games already in the library that the restore removes to make room. */
  removed: number;
  /** What limits the restore: the mode's cap, the browser's room, or nothing. */
  limit: 'cap' | 'room' | null;
}

/**
 * Browsers keep about 5 million characters of local storage per site; a text past twice that
 * is taken as not fitting without a probe, whose stand-in alone would stall the page.
 */
const LARGEST_WEB_TEXT = 10 * 1024 * 1024;

const timestampOf = (record: SavedGame | null | undefined): number => {
  const t = record?.timestamp;
  return typeof t === 'number' && Number.isFinite(t) ? t : 0;
};

/**
 * The plan for merging `records` into the stored library, newest first as the library keeps
 * them. `fits(length)` says whether a library text of that length can be stored; `pause` is
 * awaited between steps so the page keeps answering.
 */
export async function planRestore(
  records: readonly SavedGame[],
  pause: () => Promise<void>,
  fits: (length: number) => boolean = (length) =>
    length <= LARGEST_WEB_TEXT && webTextFits(SAVED_GAMES_KEY, length),
): Promise<RestorePlan> {
  const existing = loadSavedGames();
  const ids = new Set(records.map((r) => r.id));
  const merged = records.concat(existing.filter((r) => !ids.has(r?.id)));
  merged.sort((a, b) => timestampOf(b) - timestampOf(a));
  await pause();
  const modeCap = savedGamesCap();
  let cap = Math.min(merged.length, modeCap);
  let limit: RestorePlan['limit'] = merged.length > modeCap ? 'cap' : null;
  if (!recordWrites) {
    // ends[k]: the length of the text of the first k records ("[", commas, "]").
    const ends = [2];
    for (let i = 0; i < cap; i++) {
      ends.push(ends[i] + recordTextLength(merged[i]) + (i > 0 ? 1 : 0));
      if (i % 500 === 499) await pause();
    }
    if (!fits(ends[cap])) {
      // The longest prefix that fits; each probe stores a stand-in, so one per task.
      let low = 0;
      let high = cap - 1;
      while (low < high) {
        const mid = Math.ceil((low + high) / 2);
        await pause();
        if (fits(ends[mid])) low = mid;
        else high = mid - 1;
      }
      cap = low;
      limit = 'room';
    }
    // The question that may follow starts in a task of its own.
    await pause();
  }
  const stored = new Set(merged.slice(0, cap).map((r) => r?.id));
  return {
    keep: records.filter((r) => stored.has(r.id)),
    cap,
    total: records.length,
    removed: existing.filter((r) => !stored.has(r?.id)).length,
    limit,
  };
}

let frenchNumbers: Intl.NumberFormat | null = null;

/** "3 000" as the player reads it. */
export const countText = (n: number): string =>
  (frenchNumbers ??= new Intl.NumberFormat('fr-FR')).format(n);

/** "1 partie", "3 000 parties". */
export const gamesText = (n: number): string => `${countText(n)} partie${n > 1 ? 's' : ''}`;

/** The question asked before a restore that leaves games out, or null when nothing is. */
export function restoreQuestion(plan: RestorePlan, desktop: boolean = isDesktop): string | null {
  const left = plan.total - plan.keep.length;
  if (left === 0 && plan.removed === 0) return null;
  const who = desktop ? "l'application" : 'le mode web';
  const head =
    plan.limit === 'room'
      ? `Cette sauvegarde contient ${gamesText(plan.total)} ; la place libre dans ce navigateur ne permet d'en garder que ${countText(plan.cap)} en tout, les plus récentes.`
      : `Cette sauvegarde contient ${gamesText(plan.total)} ; ${who} en garde ${countText(plan.cap)}, les plus récentes.`;
  const removed =
    plan.removed > 0
      ? ` ${plan.removed > 1 ? `${gamesText(plan.removed)} déjà enregistrées seraient retirées` : '1 partie déjà enregistrée serait retirée'}.`
      : '';
  return `${head}${removed} Continuer ?`;
}
