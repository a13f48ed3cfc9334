// What the backup worker does, as plain functions: read a chosen file into settings and games
// sent back in slices, or build a document's text. Runs on the page too where workers are
// missing.
import { recordTextBytes } from '../savedGames/recordText';
import type { SavedGame } from '../savedGames/library';
import {
  backupText,
  decodeBackupBytes,
  MAX_BACKUP_BYTES,
  readBackupText,
  storedGames,
  tooLargeMessage,
  TOO_DEEP,
} from './backupDocument';

export const READ_FAILED =
  "La sauvegarde n'a pas pu être lue. Réessaie, ou choisis un autre fichier. Rien n'a été modifié.";

export type BackupRequest =
  | { kind: 'read'; source: Blob | string }
  | { kind: 'write'; settings: unknown; gamesText: string | null };

export type BackupReply =
  /**
   * The document was read: its settings, how many games follow, and how many of its entries
   * were left out because they can never be shown.
   */
  | { kind: 'settings'; settings: unknown; count: number; skipped: number }
  /**
   * Games in the document's order as their library texts (`recordText`) joined by commas, in
   * ASCII bytes (handed over, not copied); `ends[i]` is the index just past game i's text. The
   * page parses this compact text faster than it would take in the same games as objects, and
   * keeps the texts for its write.
   */
  | { kind: 'games'; bytes: Uint8Array; ends: number[] }
  | { kind: 'end' }
  | { kind: 'text'; text: string }
  /** `message` is for the player; `detail`, the runtime's own text, for the console. */
  | { kind: 'error'; message: string; detail?: string };

/** Small enough that the page parses one message well within a frame. */
export const GAMES_PER_MESSAGE = 200;
/** Games with large fields go fewer at a time: a message's text stays about this size. */
export const BYTES_PER_MESSAGE = 256 * 1024;

/** The games cut into messages of at most GAMES_PER_MESSAGE games and about BYTES_PER_MESSAGE. */
function* gameSlices(games: readonly SavedGame[]): Generator<SavedGame[]> {
  let slice: SavedGame[] = [];
  let size = 0;
  for (const game of games) {
    // The pgn is nearly all of a large record; a close enough measure without serialising.
    const weight = 200 + game.pgn.length;
    if (
      slice.length > 0 &&
      (slice.length >= GAMES_PER_MESSAGE || size + weight > BYTES_PER_MESSAGE)
    ) {
      yield slice;
      slice = [];
      size = 0;
    }
    slice.push(game);
    size += weight;
  }
  if (slice.length > 0) yield slice;
}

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
    const { settings, games, skipped } = readBackupText(await sourceText(request.source));
    post({ kind: 'settings', settings, count: games.length, skipped });
    for (const slice of gameSlices(games)) post({ kind: 'games', ...recordTextBytes(slice) });
    post({ kind: 'end' });
  } catch (err) {
    post(failureReply(err));
  }
}

/** The player's message for a failed job; a runtime's own (English) text goes to `detail`. */
function failureReply(err: unknown): BackupReply {
  const own = err instanceof Error ? err : null;
  const cause = own?.cause instanceof Error ? own.cause : null;
  // Our messages are French and carry the runtime's error as their cause; anything else
  // (the engine's RangeError, TypeError…) is the runtime's own.
  if (own && own.constructor === Error)
    return { kind: 'error', message: own.message, detail: cause ? String(cause) : undefined };
  if (own instanceof RangeError) return { kind: 'error', message: TOO_DEEP, detail: String(own) };
  return { kind: 'error', message: READ_FAILED, detail: own ? String(own) : String(err) };
}
