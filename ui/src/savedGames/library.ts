// The saved-games library: records, the capped and sorted list, and its storage.
//
// The list can hold 20,000 games (about 16 MB of JSON). In desktop mode only the changed
// records go to the host, which applies the same rules to its file. In web mode records are
// never changed in place, so a new list's text is made from the previous one, serialising only
// the records it adds.
import { isDesktop } from '../platform/bridge';
import { ListText } from './listText';
import { recordText } from './recordText';
import {
  deleteRecords,
  readText,
  readValue,
  recordWrites,
  upsertRecords,
  writeValueText,
} from '../platform/store';

export const SAVED_GAMES_KEY = 'pawnforge_saved_games_v1';
export const SAVED_GAMES_CAP_DESKTOP = 20000;
export const SAVED_GAMES_CAP_WEB = 500;

export type GameMode = 'bot' | 'multiplayer' | 'chesscom' | 'imported';

export interface StoredClock {
  timeIdx: number;
  white: number;
  black: number;
}
export type PlayerResult = 'win' | 'loss' | 'draw';

export interface SavedGame {
  id: string;
  timestamp: number;
  playedAt: string;
  mode: GameMode;
  whiteName: string;
  blackName: string;
  resultLabel: string;
  playerResult?: PlayerResult;
  playerColor?: 'white' | 'black';
  inProgress?: boolean;
  bot?: { elo: number; playstyle: string };
  openingName?: string;
  /** The Event tag of an imported game. */
  event?: string;
  /** A bot game's time control and both clocks' remaining ms when it was last stored. */
  clock?: StoredClock;
  accuracy?: { white: number; black: number };
  pgn: string;
}

export const SOURCE_BADGES: Record<GameMode, string> = {
  bot: 'Bot',
  multiplayer: 'Multi',
  chesscom: 'Chess.com',
  imported: 'Importée',
};

export function savedGamesCap(desktop: boolean = isDesktop): number {
  return desktop ? SAVED_GAMES_CAP_DESKTOP : SAVED_GAMES_CAP_WEB;
}

/** The `playedAt` text of a moment: "fr-FR" date then time. */
export function playedAtText(ms: number): string {
  return new Date(ms).toLocaleString('fr-FR');
}

/** The stored list (shared, do not mutate), or an empty one. */
export function loadSavedGames(): readonly SavedGame[] {
  const stored = readValue<unknown>(SAVED_GAMES_KEY);
  return Array.isArray(stored) ? (stored as SavedGame[]) : [];
}

// Texts of records about to be merged, made ahead (off the page's thread when restoring a
// backup); each is used once, by the write that first needs it.
const madeTexts = new WeakMap<object, string>();

function textOf(record: unknown): string {
  if (record !== null && typeof record === 'object') {
    const made = madeTexts.get(record);
    if (made !== undefined) {
      madeTexts.delete(record);
      return made;
    }
  }
  return recordText(record);
}

/** Length of a record's library text, leaving a text made ahead in place for the write. */
export function recordTextLength(record: SavedGame): number {
  return madeTexts.get(record)?.length ?? recordText(record).length;
}

/** Hands over `texts[i]` = `recordText(records[i])`, made elsewhere, for the next write. */
export function provideRecordTexts(records: readonly SavedGame[], texts: readonly string[]): void {
  records.forEach((record, i) => {
    if (typeof texts[i] === 'string') madeTexts.set(record, texts[i]);
  });
}

const libraryText = new ListText(textOf);

/**
 * Gets the stored library's text ready for the next write, `count` records at a time; true once
 * done. Meant for idle moments after start-up.
 */
export function prepareSavedGamesText(count: number): boolean {
  if (recordWrites) return true;
  const list = loadSavedGames();
  if (!libraryText.knows(list)) {
    const text = readText(SAVED_GAMES_KEY);
    if (!Array.isArray(readValue(SAVED_GAMES_KEY)) || text === null) return true;
    libraryText.adopt(list, text);
  }
  return libraryText.verify(count);
}

/** JSON text of a list: `JSON.stringify(list)` with characters past U+007F escaped. */
export function serializeSavedGames(list: readonly unknown[]): string {
  return libraryText.serialize(list);
}

/** Writes the list, shrinking it by a fifth while storage refuses it; returns what was kept. */
function writeShrinking(list: readonly SavedGame[]): readonly SavedGame[] {
  let kept = list;
  while (!writeValueText(SAVED_GAMES_KEY, kept, serializeSavedGames(kept)) && kept.length > 1) {
    kept = kept.slice(0, Math.floor(kept.length * 0.8));
  }
  return kept;
}

function timestampOf(record: SavedGame | null | undefined): number {
  const t = record?.timestamp;
  return typeof t === 'number' && Number.isFinite(t) ? t : 0;
}

/** Merges records into the stored list by id, newest first, capped; returns the new list. */
export function upsertSavedGames(records: readonly SavedGame[]): readonly SavedGame[] {
  const ids = new Set(records.map((r) => r.id));
  const merged = records.concat(loadSavedGames().filter((r) => !ids.has(r?.id)));
  // Array.prototype.sort is stable: a new record stays ahead of an older one of equal time.
  merged.sort((a, b) => timestampOf(b) - timestampOf(a));
  const list = merged.slice(0, savedGamesCap());
  if (!recordWrites) return writeShrinking(list);
  upsertRecords(SAVED_GAMES_KEY, list, `[${records.map(textOf).join(',')}]`, savedGamesCap());
  return list;
}

export const RESTORE_REFUSED =
  "Le navigateur a refusé d'enregistrer ces parties (place insuffisante) : rien n'a été restauré.";

/**
 * `upsertSavedGames` for thousands of records at once (a restored backup), in steps with
 * `pause` awaited between them so the page keeps answering. The list keeps its first `cap`
 * records (what the restore's plan found room for). Nothing is cut behind the caller's back:
 * in web mode a refused write fails with RESTORE_REFUSED and leaves the stored list as it was.
 */
export async function upsertManySavedGames(
  records: readonly SavedGame[],
  pause: () => Promise<void>,
  cap: number = savedGamesCap(),
): Promise<readonly SavedGame[]> {
  const ids = new Set(records.map((r) => r.id));
  const merged = records.concat(loadSavedGames().filter((r) => !ids.has(r?.id)));
  await pause();
  merged.sort((a, b) => timestampOf(b) - timestampOf(a));
  await pause();
  const list = merged.slice(0, Math.min(cap, savedGamesCap()));
  if (recordWrites) {
    // Only the restored records cross to the host, which merges them into its file.
    const text = `[${records.map(textOf).join(',')}]`;
    await pause();
    upsertRecords(SAVED_GAMES_KEY, list, text, Math.min(cap, savedGamesCap()));
    return list;
  }
  // The text is made here; the write after the pause finds it ready.
  const text = serializeSavedGames(list);
  await pause();
  if (!writeValueText(SAVED_GAMES_KEY, list, text)) throw new Error(RESTORE_REFUSED);
  return list;
}

export function deleteSavedGame(id: string): readonly SavedGame[] {
  const list = loadSavedGames().filter((r) => r?.id !== id);
  if (recordWrites) deleteRecords(SAVED_GAMES_KEY, list, id);
  else writeValueText(SAVED_GAMES_KEY, list, serializeSavedGames(list));
  return list;
}

export function clearSavedGames(): readonly SavedGame[] {
  const list: SavedGame[] = [];
  writeValueText(SAVED_GAMES_KEY, list, '[]');
  return list;
}
