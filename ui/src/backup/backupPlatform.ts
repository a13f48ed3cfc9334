import { isDesktop } from '../platform/bridge';
import { downloadText, saveAutomaticBackup, saveBackupFile } from '../platform/backupFiles';
import type { BackupPlatform } from './backup';

/** The host's backup folder in desktop mode, downloads in web mode. */
export const browserBackupPlatform: BackupPlatform = {
  desktop: isDesktop,
  saveBackupFile,
  saveAutomaticBackup,
  download: (name, text) => downloadText(name, text),
  now: () => new Date(),
};
