// Backups: writing the settings and the library to a file, restoring one, and the safety copy
// taken (desktop) before anything is deleted or replaced.
import type { ReadonlySignal } from '@preact/signals';
import { provideRecordTexts, SAVED_GAMES_KEY, type SavedGame } from '../savedGames/library';
import { planRestore, restoreQuestion, type RestorePlan } from '../savedGames/restorePlan';
import { lateStatus, readText, whenLateDocumentsRead } from '../platform/store';
import { webBackupName } from './backupDocument';
import { runInBackground } from './backgroundJob';
import { nextTask } from './nextTask';
import { loadSettings, type Settings } from '../preferences/settings';
import {
  addressQuestion,
  keepAddresses,
  overlayBackupSettings,
} from '../preferences/settingsOverlay';

/** The library operations a restore or a deletion goes through. */
export interface BackupLibrary {
  settings: ReadonlySignal<Settings>;
  games: ReadonlySignal<readonly SavedGame[]>;
  updateSettings(patch: Partial<Settings>): void;
  upsertManyGames(
    records: readonly SavedGame[],
    pause: () => Promise<void>,
    cap?: number,
  ): Promise<readonly SavedGame[]>;
  clearGames(): void;
}

/** Where backup files go. */
export interface BackupPlatform {
  desktop: boolean;
  saveBackupFile(contents: string): Promise<string>;
  saveAutomaticBackup(contents: string): Promise<string>;
  download(name: string, text: string): void;
  now(): Date;
}

export interface RestoreResult {
  settings: Settings;
  games: readonly SavedGame[];
  /** The safety copy of what was there before, desktop only. */
  safetyCopy: string | null;
  /** Games of the file (readable or not) and how many of them are now in the library. */
  inFile: number;
  stored: number;
  /** Games that were in the library and are no longer. */
  removed: number;
}

/** The player answered no to a question: nothing was changed. */
export class RestoreCancelled extends Error {}
export const RESTORE_CANCELLED = "Restauration annulée : rien n'a été modifié.";

/** Asks the player a yes/no question: the page's dialog, or the program's own. */
export type Ask = (question: string) => boolean | Promise<boolean>;

/** The document for the stored settings and library, built on the backup worker. */
async function documentText(): Promise<string> {
  // The desktop library arrives after the first paint: a backup never goes without it.
  await whenLateDocumentsRead();
  const status = lateStatus.peek();
  if (status.state === 'failed') throw new Error(`Sauvegarde impossible : ${status.message}`);
  let text = '';
  let failure: string | null = null;
  await runInBackground(
    { kind: 'write', settings: loadSettings(), gamesText: readText(SAVED_GAMES_KEY) },
    (reply) => {
      if (reply.kind === 'text') text = reply.text;
      if (reply.kind === 'error') failure = reply.message;
    },
  );
  if (failure !== null) throw new Error(failure);
  return text;
}

/** "Sauvegarder maintenant" / "Télécharger ma sauvegarde": resolves with the status text. */
export async function writeBackup(platform: BackupPlatform): Promise<string> {
  const text = await documentText();
  if (platform.desktop) {
    const path = await platform.saveBackupFile(text);
    return `Sauvegarde enregistrée : ${path}`;
  }
  platform.download(webBackupName(platform.now()), text);
  return 'Sauvegarde téléchargée.';
}

/**
 * Desktop: writes the current settings and library to an automatic backup and returns its
 * path; a failure stops the action that asked for it (`what` says what was spared).
 */
async function safetyCopy(platform: BackupPlatform, what: string): Promise<string | null> {
  if (!platform.desktop) return null;
  try {
    return await platform.saveAutomaticBackup(await documentText());
  } catch (err) {
    const reason = err instanceof Error && err.message ? ` (${err.message})` : '';
    throw new Error(`La copie de sécurité n'a pas pu être enregistrée${reason} : ${what}`);
  }
}

const decoder = new TextDecoder();

interface ReadBackup {
  settings: unknown;
  games: SavedGame[];
  skipped: number;
}

async function readInBackground(
  source: Blob | string,
  onProgress: (read: number, total: number) => void,
): Promise<ReadBackup> {
  const read: ReadBackup = { settings: undefined, games: [], skipped: 0 };
  let total = 0;
  let failure: string | null = null;
  await runInBackground({ kind: 'read', source }, (reply) => {
    switch (reply.kind) {
      case 'settings':
        read.settings = reply.settings;
        read.skipped = reply.skipped;
        total = reply.count;
        break;
      case 'games': {
        const text = decoder.decode(reply.bytes);
        const records = JSON.parse(`[${text}]`) as SavedGame[];
        let start = 0;
        const texts = reply.ends.map((end) => {
          const piece = text.slice(start, end);
          start = end + 1;
          return piece;
        });
        provideRecordTexts(records, texts);
        for (const record of records) read.games.push(record);
        onProgress(read.games.length, total);
        break;
      }
      case 'error':
        failure = reply.message;
        if (reply.detail) console.error('Restauration impossible', reply.detail);
        break;
    }
  });
  if (failure !== null) throw new Error(failure);
  return read;
}

async function askOrStop(ask: Ask, question: string | null): Promise<void> {
  if (question !== null && !(await ask(question))) throw new RestoreCancelled(RESTORE_CANCELLED);
}

/**
 * Restores a backup file (or its text): its settings are laid over the current ones and its
 * games merged into the library, replacing those with the same id. Everything is checked before
 * anything changes: when the library cannot keep every game (the mode's cap, the browser's
 * room) or games already there would go, and when the file changes an address, `ask` says so
 * first. Nothing changes when the file cannot be read, is not a backup, the player says no to
 * the games' question, or (desktop) when the safety copy fails. Saying no to the addresses
 * keeps the current ones and restores the rest.
 */
export async function restoreBackup(
  source: Blob | string,
  library: BackupLibrary,
  platform: BackupPlatform,
  onProgress: (read: number, total: number) => void = () => {},
  ask: Ask = () => true,
): Promise<RestoreResult> {
  await whenLateDocumentsRead();
  const read = await readInBackground(source, onProgress);
  const plan: RestorePlan = await planRestore(read.games, nextTask);
  await askOrStop(ask, restoreQuestion(plan, platform.desktop));
  const current = library.settings.peek();
  let settings = overlayBackupSettings(current, read.settings);
  const addresses = addressQuestion(current, settings);
  if (addresses !== null && !(await ask(addresses))) settings = keepAddresses(current, settings);
  const copy = await safetyCopy(platform, "rien n'a été restauré.");
  // Games first: a refused write fails before the settings change.
  const before = new Set(library.games.peek().map((g) => g.id));
  const games = await library.upsertManyGames(plan.keep, nextTask, plan.cap);
  library.updateSettings(settings);
  const now = new Set(games.map((g) => g.id));
  let removed = 0;
  for (const id of before) if (!now.has(id)) removed++;
  return {
    settings,
    games,
    safetyCopy: copy,
    inFile: read.games.length + read.skipped,
    stored: read.games.filter((g) => now.has(g.id)).length,
    removed,
  };
}

/** "Supprimer toutes mes parties", once confirmed: returns the safety copy's path, if any. */
export async function deleteAllGames(
  library: BackupLibrary,
  platform: BackupPlatform,
): Promise<string | null> {
  // The list is judged only once the desktop library has arrived, never while it is on its way.
  await whenLateDocumentsRead();
  const status = lateStatus.peek();
  if (status.state === 'failed') throw new Error(`Suppression impossible : ${status.message}`);
  const copy =
    library.games.peek().length > 0
      ? await safetyCopy(platform, "aucune partie n'a été supprimée.")
      : null;
  library.clearGames();
  return copy;
}
