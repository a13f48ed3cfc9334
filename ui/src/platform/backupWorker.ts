// The backup worker: reads and writes backup documents off the page's thread. Built into the
// page's own script (an inline worker), so the program needs no file besides it.
import BackupWorker from '../backup/backupWorker?worker&inline';

/** A new worker, or null where the page cannot start one. */
export function startBackupWorker(): Worker | null {
  if (typeof Worker === 'undefined') return null;
  try {
    return new BackupWorker();
  } catch {
    return null;
  }
}
