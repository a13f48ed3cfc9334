// The "Données" tab's actions and the status line they write.
import { signal } from '@preact/signals';
import { gamesText } from '../savedGames/restorePlan';
import { failureText } from '../common/failureText';
import {
  deleteAllGames,
  restoreBackup,
  writeBackup,
  type Ask,
  type BackupLibrary,
  type BackupPlatform,
  type RestoreResult,
} from '../backup/backup';

export const DELETE_QUESTION = "Supprimer toutes les parties enregistrées ? C'est définitif.";
export const DEFAULTS_DONE = 'Réglages par défaut rétablis (profil conservé).';

/**
 * What the running backup, restore or deletion is doing, or null. Kept outside the screen: a
 * restore goes on when the player leaves the screen, and one coming back must not start
 * another beside it.
 */
export const dataJob = signal<string | null>(null);

/**
 * The status line, kept outside the screen for the same reason: the result of a restore that
 * ends while the screen is closed (with the safety copy's place) is shown when it opens again.
 */
export const dataMessage = signal<string | null>(null);
let screensOpen = 0;
let unseen = false;

/**
 * A settings screen opens: it starts without a message unless a data action runs or ended
 * while no screen was open. Returns what to call when it closes.
 */
export function openDataStatus(): () => void {
  if (screensOpen++ === 0 && !unseen && dataJob.peek() === null) dataMessage.value = null;
  unseen = false;
  return () => void screensOpen--;
}

export interface DataActions {
  backupNow(): Promise<void>;
  restore(file: Blob | string): Promise<void>;
  resetDefaults(): void;
  deleteAll(): Promise<void>;
}

export interface DataActionsDeps {
  library: BackupLibrary & { resetSettings(): void };
  platform: BackupPlatform;
  /** Asks the player a yes/no question through the app's own dialog. */
  confirm: Ask;
  /** Sets the status message. */
  report: (message: string) => void;
}

const messageOf = (err: unknown, fallback: string): string =>
  failureText(err, fallback) || fallback;

/** The status line after a restore: what the library holds, and what the file lost on the way. */
export function restoredText(restored: RestoreResult): string {
  const library = restored.games.length;
  const left = restored.inFile - restored.stored;
  let text =
    left === 0
      ? `Sauvegarde restaurée (${gamesText(library)}).`
      : `Sauvegarde restaurée : ${gamesText(restored.stored)} sur ${restored.inFile} ${restored.stored > 1 ? 'ont été reprises' : 'reprise'}, ${left} non ${left > 1 ? 'restaurées' : 'restaurée'}. La bibliothèque compte ${gamesText(library)}.`;
  if (restored.removed > 0)
    text += ` ${restored.removed > 1 ? `${gamesText(restored.removed)} déjà enregistrées ont été retirées` : '1 partie déjà enregistrée a été retirée'}.`;
  return restored.safetyCopy
    ? `${text} Copie de sécurité de l'état précédent : ${restored.safetyCopy}`
    : text;
}

export function createDataActions({
  library,
  platform,
  confirm,
  report,
}: DataActionsDeps): DataActions {
  const run = async (label: string, work: () => Promise<string>, fallback: string) => {
    if (dataJob.peek() !== null) return;
    dataJob.value = label;
    try {
      report(await work());
    } catch (err) {
      report(messageOf(err, fallback));
    } finally {
      dataJob.value = null;
      unseen = screensOpen === 0;
    }
  };

  return {
    backupNow: () =>
      run('Sauvegarde en cours…', () => writeBackup(platform), 'Sauvegarde impossible.'),

    restore: (file) =>
      run(
        'Lecture de la sauvegarde…',
        async () => {
          const restored = await restoreBackup(
            file,
            library,
            platform,
            (read, total) => {
              dataJob.value = `Restauration : ${read} parties lues sur ${total}…`;
            },
            confirm,
          );
          return restoredText(restored);
        },
        'Fichier illisible.',
      ),

    resetDefaults() {
      if (dataJob.peek() !== null) return;
      library.resetSettings();
      report(DEFAULTS_DONE);
    },

    async deleteAll() {
      if (dataJob.peek() !== null || !(await confirm(DELETE_QUESTION))) return;
      await run(
        'Suppression des parties…',
        async () => {
          const copy = await deleteAllGames(library, platform);
          return copy ? `Parties supprimées. Copie de sécurité : ${copy}` : 'Parties supprimées.';
        },
        'Suppression impossible.',
      );
    },
  };
}
