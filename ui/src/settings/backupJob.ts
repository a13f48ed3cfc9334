// What the backup worker does, as plain functions: read a chosen file into settings and games
// sent back in slices, or build a document's text. Runs on the page too where workers are
// missing.
import { recordTextBytes } from '../library/recordText';
import {
  backupText,
  decodeBackupBytes,
  MAX_BACKUP_BYTES,
  readBackupText,
  storedGames,
  tooLargeMessage,
} from './backupDocument';

export type BackupRequest =
  | { kind: 'read'; source: Blob | string }
  | { kind: 'write'; settings: unknown; gamesText: string | null };

export type BackupReply =
  /** The document was read: its settings, and how many games follow. */
  | { kind: 'settings'; settings: unknown; count: number }
  /**
   * Games in the document's order as their library texts (`recordText`) joined by commas, in
   * ASCII bytes (handed over, not copied); `ends[i]` is the index just past game i's text. The
   * page parses this compact text faster than it would take in the same games as objects, and
   * keeps the texts for its write.
   */
  | { kind: 'games'; bytes: Uint8Array; ends: number[] }
  | { kind: 'end' }
  | { kind: 'text'; text: string }
  | { kind: 'error'; message: string };

/** Small enough that the page parses one message well within a frame. */
export const GAMES_PER_MESSAGE = 200;

export const isLastReply = (reply: BackupReply): boolean =>
  reply.kind === 'end' || reply.kind === 'text' || reply.kind === 'error';

/** A file's bytes; through a reader where blobs cannot give them directly. */
function blobBytes(blob: Blob): Promise<ArrayBuffer> {
  if (typeof blob.arrayBuffer === 'function') return blob.arrayBuffer();
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as ArrayBuffer);
    reader.onerror = () => reject(reader.error ?? new Error(''));
    reader.readAsArrayBuffer(blob);
  });
}

async function sourceText(source: Blob | string): Promise<string> {
  if (typeof source === 'string') return source;
  if (source.size > MAX_BACKUP_BYTES) throw new Error(tooLargeMessage(source.size));
  return decodeBackupBytes(new Uint8Array(await blobBytes(source)));
}

/** Runs one request, handing every reply to `post`; the last one is 'end', 'text' or 'error'. */
export async function runBackupJob(
  request: BackupRequest,
  post: (reply: BackupReply) => void,
): Promise<void> {
  try {
    if (request.kind === 'write') {
      post({ kind: 'text', text: backupText(request.settings, storedGames(request.gamesText)) });
      return;
    }
    const { settings, games } = readBackupText(await sourceText(request.source));
    post({ kind: 'settings', settings, count: games.length });
    for (let i = 0; i < games.length; i += GAMES_PER_MESSAGE) {
      post({ kind: 'games', ...recordTextBytes(games.slice(i, i + GAMES_PER_MESSAGE)) });
    }
    post({ kind: 'end' });
  } catch (err) {
    post({ kind: 'error', message: err instanceof Error ? err.message : '' });
  }
}
