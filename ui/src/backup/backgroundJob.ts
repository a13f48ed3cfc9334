// Runs a backup job on a worker of its own, so a 20 MB document never stalls the page.
import { startBackupWorker } from '../platform/backupWorker';
import { isLastReply, runBackupJob, type BackupReply, type BackupRequest } from './backupJob';

/**
 * Hands each reply of the job to `onReply`, in order, and resolves after the last. Where no
 * worker can run (or it fails before answering), the job runs on the page instead.
 */
export function runInBackground(
  request: BackupRequest,
  onReply: (reply: BackupReply) => void,
): Promise<void> {
  const worker = startBackupWorker();
  if (!worker) return runBackupJob(request, onReply);
  return new Promise((resolve) => {
    let heard = false;
    const finish = () => {
      worker.terminate();
      resolve();
    };
    worker.onmessage = (event: MessageEvent<BackupReply>) => {
      heard = true;
      onReply(event.data);
      if (isLastReply(event.data)) finish();
    };
    worker.onerror = (event) => {
      event.preventDefault();
      worker.terminate();
      if (!heard) {
        console.error('Travail de sauvegarde repris sur la page', event.message);
        void runBackupJob(request, onReply).then(resolve);
        return;
      }
      onReply({ kind: 'error', message: '' });
      resolve();
    };
    worker.postMessage(request);
  });
}
