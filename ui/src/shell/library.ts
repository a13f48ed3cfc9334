// The saved-games library: records, the capped and sorted list, and its storage.
//
// The list can hold 20,000 games (about 16 MB of JSON). Records are never changed in place, so
// each one's JSON text is kept and a new list is written by joining texts instead of
// re-serialising everything.
import { isDesktop } from './bridge';
import { readValue, writeValueText } from './store';

export const SAVED_GAMES_KEY = 'pawnforge_saved_games_v1';
export const SAVED_GAMES_CAP_DESKTOP = 20000;
export const SAVED_GAMES_CAP_WEB = 500;

export type GameMode = 'bot' | 'multiplayer' | 'chesscom' | 'imported';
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

const recordTexts = new WeakMap<object, string>();

function recordText(record: unknown): string {
  if (record === null || typeof record !== 'object') return JSON.stringify(record) ?? 'null';
  let text = recordTexts.get(record);
  if (text === undefined) {
    text = JSON.stringify(record) ?? 'null';
    recordTexts.set(record, text);
  }
  return text;
}

/** Serialises records ahead of need, so the first write of a big library stays short. */
export function warmRecordTexts(list: readonly unknown[], from: number, count: number): number {
  const end = Math.min(list.length, from + count);
  for (let i = from; i < end; i++) recordText(list[i]);
  return end;
}

/** JSON text of a list, equal to `JSON.stringify(list)`. */
export function serializeSavedGames(list: readonly unknown[]): string {
  return `[${list.map(recordText).join(',')}]`;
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
  return writeShrinking(merged.slice(0, savedGamesCap()));
}

export function deleteSavedGame(id: string): readonly SavedGame[] {
  const list = loadSavedGames().filter((r) => r?.id !== id);
  writeValueText(SAVED_GAMES_KEY, list, serializeSavedGames(list));
  return list;
}

export function clearSavedGames(): readonly SavedGame[] {
  const list: SavedGame[] = [];
  writeValueText(SAVED_GAMES_KEY, list, '[]');
  return list;
}
