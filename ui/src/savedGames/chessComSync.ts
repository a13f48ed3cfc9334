// A linked Chess.com account: its newest games copied into the library, its link refreshed.
import type { ChessComGame, ChessComProfile } from '../server/endpoints';
import { loadSavedGames, playedAtText, type SavedGame } from './library';
import { whenLateDocumentsRead } from '../platform/store';
import { readSavedGame } from './savedGameRecord';
import type { ChessComLink, Settings } from '../preferences/settings';

/** Games asked for at each synchronisation. */
export const SYNC_LIMIT = 50;
/** A linked account is synchronised again at start when its last sync is older than this. */
export const AUTO_SYNC_AFTER_MS = 10 * 60 * 1000;

export function chessComRecord(game: ChessComGame): SavedGame {
  const known = typeof game.endTime === 'number' && Number.isFinite(game.endTime);
  const timestamp = known ? game.endTime * 1000 : 0;
  return {
    id: `cc_${game.id}`,
    timestamp,
    playedAt: known ? playedAtText(timestamp) : '',
    mode: 'chesscom',
    whiteName: `${game.white} (${game.whiteRating})`,
    blackName: `${game.black} (${game.blackRating})`,
    resultLabel: game.timeClass,
    playerResult: game.playerWon === null ? 'draw' : game.playerWon ? 'win' : 'loss',
    playerColor: game.playerColor,
    pgn: game.pgn,
  };
}

/** The reply as the settings keep it: everything but the games, with the time of the sync. */
export function chessComLink(profile: ChessComProfile, syncedAt: number): ChessComLink {
  // eslint-disable-next-line @typescript-eslint/no-unused-vars
  const { recentGames, ...link } = profile;
  return { ...link, syncedAt };
}

export interface SyncDeps {
  fetchProfile(username: string, limit: number): Promise<ChessComProfile>;
  /** Merges records into the library (the library reads its stored list afresh). */
  upsertGames(records: readonly SavedGame[]): void;
  updateSettings(patch: Partial<Settings>): void;
  now(): number;
  /** Ids the library holds, read from the store; the screen's list may be behind. */
  libraryIds?(): ReadonlySet<string>;
}

function storedIds(): ReadonlySet<string> {
  return new Set(loadSavedGames().map((g) => g?.id));
}

/**
 * Fetches the account's last games, stores those the library lacks, and links or refreshes the
 * account. Returns how many games were added; games already stored are never changed.
 */
export async function syncChessCom(deps: SyncDeps, username: string): Promise<number> {
  const profile = await deps.fetchProfile(username, SYNC_LIMIT);
  // New games are counted against the whole library, which the desktop reads after start.
  await whenLateDocumentsRead();
  const held = (deps.libraryIds ?? storedIds)();
  const games = Array.isArray(profile.recentGames) ? profile.recentGames : [];
  const fresh = new Map<string, SavedGame>();
  for (const game of games) {
    // The server's games are outside input: one that cannot make a library record is skipped.
    if (typeof game !== 'object' || game === null) continue;
    if (typeof game.id !== 'string' && typeof game.id !== 'number') continue;
    const record = readSavedGame(chessComRecord(game));
    if (record && !held.has(record.id)) fresh.set(record.id, record);
  }
  if (fresh.size > 0) deps.upsertGames([...fresh.values()]);
  deps.updateSettings({ chesscom: chessComLink(profile, deps.now()) });
  return fresh.size;
}

/** Whether the start-up synchronisation is due for this link. */
export function autoSyncDue(link: ChessComLink | null | undefined, now: number): boolean {
  if (!link || typeof link.username !== 'string' || link.username.trim() === '') return false;
  const at =
    typeof link.syncedAt === 'number' && Number.isFinite(link.syncedAt) ? link.syncedAt : 0;
  return now - at > AUTO_SYNC_AFTER_MS;
}
