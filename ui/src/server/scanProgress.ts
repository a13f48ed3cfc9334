// How far a diagnosis of this installation has gone on the companion server, while it runs.
import { serverFetch, trimBase } from './client';

export type ScanProgress =
  | { running: false }
  | { running: true; stage: 'fetch' | 'analyse'; gamesDone: number; gamesTotal: number };

const count = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) && v >= 0 ? v : 0);

/** `{running: false}` for anything the server did not say clearly. */
export function readScanProgress(body: unknown): ScanProgress {
  if (body === null || typeof body !== 'object') return { running: false };
  const b = body as Record<string, unknown>;
  if (b.running !== true) return { running: false };
  return {
    running: true,
    stage: b.stage === 'analyse' ? 'analyse' : 'fetch',
    gamesDone: count(b.gamesDone),
    gamesTotal: count(b.gamesTotal),
  };
}

export async function fetchScanProgress(base: string, username: string): Promise<ScanProgress> {
  const name = encodeURIComponent(username.trim());
  const reply = await serverFetch(`${trimBase(base)}/api/chesscom/scan/progress/${name}`);
  if (!reply.ok) return { running: false };
  return readScanProgress(await reply.json());
}
