// The backup document: one JSON object holding the settings and the whole library, its file
// names, and reading one back. Pure, so the backup worker can use it.
import type { SavedGame } from '../savedGames/library';
import { readSavedGame } from '../savedGames/savedGameRecord';

export const BACKUP_APP = 'pawnforge';
export const NOT_A_BACKUP = "Ce fichier n'est pas une sauvegarde PawnForge.";
export const NOT_TEXT =
  "Ce fichier n'est pas un fichier texte : ce n'est pas une sauvegarde PawnForge.";
export const NOT_JSON =
  "Ce fichier n'est pas du JSON lisible (peut-être tronqué ou modifié) : ce n'est pas une sauvegarde PawnForge. Rien n'a été modifié.";
export const TOO_DEEP =
  "Cette sauvegarde est imbriquée trop profondément pour être lue : elle a sans doute été modifiée. Rien n'a été modifié.";
/** Far deeper than any record this program writes (about 4 levels); deeper values are refused. */
export const MAX_VALUE_DEPTH = 64;
/** Far above a full library (20,000 games is about 20 MB); a larger file is refused unread. */
export const MAX_BACKUP_BYTES = 100 * 1024 * 1024;

export function tooLargeMessage(bytes: number): string {
  const size = Math.round(bytes / (1024 * 1024));
  return `Ce fichier est trop volumineux pour être une sauvegarde PawnForge (${size} Mo, au plus ${MAX_BACKUP_BYTES / (1024 * 1024)} Mo).`;
}

export interface BackupContents {
  /** The document's `settings` as it stands (overlaid field by field later), or undefined. */
  settings: unknown;
  /** The games that can be restored, in the document's order, each id once. */
  games: SavedGame[];
  /** Entries of the document's `games` that can never be shown, left out. */
  skipped: number;
}

const isRecord = (v: unknown): v is Record<string, unknown> =>
  v !== null && typeof v === 'object' && !Array.isArray(v);

/** The document text: `app`, `settings`, `games` in that order, two-space indentation. */
export function backupText(settings: unknown, games: readonly unknown[]): string {
  return JSON.stringify({ app: BACKUP_APP, settings, games }, null, 2);
}

/** The stored library's text as a list; anything but an array is an empty one. */
export function storedGames(text: string | null): unknown[] {
  if (!text) return [];
  try {
    const value: unknown = JSON.parse(text);
    return Array.isArray(value) ? value : [];
  } catch {
    return [];
  }
}

/** A chosen file's bytes as text, refusing files that are not UTF-8 text. */
export function decodeBackupBytes(bytes: Uint8Array): string {
  let text: string;
  try {
    text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    throw new Error(NOT_TEXT);
  }
  if (text.includes('\u0000')) throw new Error(NOT_TEXT);
  return text;
}

/**
 * Whether a parsed value nests deeper than `limit` arrays and objects. Walked with a stack of
 * its own: the engine's serialiser and the worker's hand-over recurse, and fail in English on a
 * value nested 100,000 deep.
 */
export function nestedDeeperThan(value: unknown, limit: number): boolean {
  const stack: [unknown, number][] = [[value, 0]];
  while (stack.length > 0) {
    const [v, depth] = stack.pop()!;
    if (v === null || typeof v !== 'object') continue;
    if (depth >= limit) return true;
    for (const child of Object.values(v)) {
      if (child !== null && typeof child === 'object') stack.push([child, depth + 1]);
    }
  }
  return false;
}

/** The document's settings object without the fields nested too deep to hand over. */
function handedSettings(settings: unknown): unknown {
  if (!isRecord(settings)) return settings;
  if (!nestedDeeperThan(settings, MAX_VALUE_DEPTH)) return settings;
  const kept: Record<string, unknown> = {};
  for (const [field, value] of Object.entries(settings)) {
    if (!nestedDeeperThan(value, MAX_VALUE_DEPTH - 1))
      Object.defineProperty(kept, field, { value, enumerable: true, writable: true });
  }
  return kept;
}

function parseDocument(text: string): unknown {
  try {
    return JSON.parse(text.startsWith('\uFEFF') ? text.slice(1) : text);
  } catch (err) {
    if (err instanceof RangeError) throw new Error(TOO_DEEP, { cause: err });
    throw new Error(NOT_JSON, { cause: err });
  }
}

/**
 * Reads a backup document. Fails with NOT_JSON when the text is not JSON, and with NOT_A_BACKUP
 * when it is not this program's. Games that can never be shown (no text `id` or `pgn`, no known
 * `mode`, nested too deep) are left out and counted; a repeated id keeps its first game.
 */
export function readBackupText(text: string): BackupContents {
  if (text.length > MAX_BACKUP_BYTES) throw new Error(tooLargeMessage(text.length));
  const doc = parseDocument(text);
  if (!isRecord(doc) || doc.app !== BACKUP_APP) throw new Error(NOT_A_BACKUP);
  const seen = new Set<string>();
  const games: SavedGame[] = [];
  let skipped = 0;
  for (const entry of Array.isArray(doc.games) ? doc.games : []) {
    if (readSavedGame(entry) === null || nestedDeeperThan(entry, MAX_VALUE_DEPTH)) {
      skipped++;
      continue;
    }
    const game = entry as SavedGame;
    if (seen.has(game.id)) continue;
    seen.add(game.id);
    games.push(game);
  }
  return { settings: handedSettings(doc.settings), games, skipped };
}

const twoDigits = (n: number) => String(n).padStart(2, '0');

/** The web-mode download name, dated in UTC: shortly after local midnight it can be yesterday. */
export function webBackupName(now: Date): string {
  const day = `${String(now.getUTCFullYear()).padStart(4, '0')}-${twoDigits(now.getUTCMonth() + 1)}-${twoDigits(now.getUTCDate())}`;
  return `pawnforge-sauvegarde-${day}.json`;
}
