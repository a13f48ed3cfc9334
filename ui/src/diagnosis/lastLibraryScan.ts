// The last diagnosis of the library's games, shown again at once on the next visit.
import type { ChessComScan } from '../server/endpoints';
import { readValue, writeValue } from '../platform/store';
import { readScan } from './lastScan';

export const LAST_LIBRARY_SCAN_KEY = 'pawnforge_last_library_scan_v1';

export interface LibraryScan extends ChessComScan {
  /** Games skipped because they could not be replayed. */
  unreadable: number;
  /** The library records diagnosed, newest first. */
  gameIds: string[];
}

export function readLibraryScan(value: unknown): LibraryScan | null {
  const scan = readScan(value);
  if (!scan) return null;
  const v = value as Record<string, unknown>;
  return {
    ...scan,
    unreadable: typeof v.unreadable === 'number' ? v.unreadable : 0,
    gameIds: Array.isArray(v.gameIds)
      ? v.gameIds.filter((id): id is string => typeof id === 'string')
      : [],
  };
}

export function loadLastLibraryScan(): LibraryScan | null {
  return readLibraryScan(readValue<unknown>(LAST_LIBRARY_SCAN_KEY));
}

export function saveLastLibraryScan(scan: LibraryScan): void {
  writeValue(LAST_LIBRARY_SCAN_KEY, scan);
}
