// The backup document: one JSON object holding the settings and the whole library, its file
// names, and reading one back. Pure, so the backup worker can use it.
import type { SavedGame } from '../library/library';
import { isStorableGame } from '../library/savedGameRecord';

export const BACKUP_APP = 'pawnforge';
export const NOT_A_BACKUP = "Ce fichier n'est pas une sauvegarde PawnForge.";
export const NOT_TEXT =
  "Ce fichier n'est pas un fichier texte : ce n'est pas une sauvegarde PawnForge.";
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
 * Reads a backup document. Fails with the runtime's own message when the text is not JSON, and
 * with NOT_A_BACKUP when it is not this program's. Games without a text `id` and a text `pgn`
 * are dropped without a word; a repeated id keeps its first game.
 */
export function readBackupText(text: string): BackupContents {
  if (text.length > MAX_BACKUP_BYTES) throw new Error(tooLargeMessage(text.length));
  const doc: unknown = JSON.parse(text.startsWith('\uFEFF') ? text.slice(1) : text);
  if (!isRecord(doc) || doc.app !== BACKUP_APP) throw new Error(NOT_A_BACKUP);
  const seen = new Set<string>();
  const games: SavedGame[] = [];
  for (const entry of Array.isArray(doc.games) ? doc.games : []) {
    if (!isStorableGame(entry)) continue;
    if (seen.has(entry.id)) continue;
    seen.add(entry.id);
    games.push(entry as unknown as SavedGame);
  }
  return { settings: doc.settings, games };
}

const twoDigits = (n: number) => String(n).padStart(2, '0');

/** The web-mode download name, dated in UTC: shortly after local midnight it can be yesterday. */
export function webBackupName(now: Date): string {
  const day = `${String(now.getUTCFullYear()).padStart(4, '0')}-${twoDigits(now.getUTCMonth() + 1)}-${twoDigits(now.getUTCDate())}`;
  return `pawnforge-sauvegarde-${day}.json`;
}
