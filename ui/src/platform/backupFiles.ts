// Where backup documents go: the host's backup folder (desktop) or a download (web).
import { invoke } from './bridge';

/** Writes a backup chosen by the player; resolves with the file's full path. */
export function saveBackupFile(contents: string): Promise<string> {
  return invoke<string>('export_backup', { contents });
}

/** Writes a safety copy taken before data is replaced; resolves with the file's full path. */
export function saveAutomaticBackup(contents: string): Promise<string> {
  return invoke<string>('export_auto_backup', { contents });
}

/** Starts the download of `text` under `name`; the object address is released at once. */
export function downloadText(name: string, text: string, type = 'application/json'): void {
  const url = URL.createObjectURL(new Blob([text], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
  URL.revokeObjectURL(url);
}
