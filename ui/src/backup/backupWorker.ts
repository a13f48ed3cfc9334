// Entry point of the backup worker (see platform/backupWorker.ts).
import { runBackupJob, type BackupRequest, type BackupReply } from './backupJob';

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<BackupRequest>) => void) | null;
  postMessage(reply: BackupReply, transfer?: Transferable[]): void;
};

scope.onmessage = (event) => {
  void runBackupJob(event.data, (reply) =>
    scope.postMessage(reply, reply.kind === 'games' ? [reply.bytes.buffer] : []),
  );
};
