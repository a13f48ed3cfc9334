import { serverFetch, trimBase } from '../server/client';
import { buildPositionAnalysis, localAnalyzer, type PositionAnalysis } from './engine';
import { localOrServer } from './localFirst';

/**
 * Analysis of one position, local engine first in the desktop. The signal cancels only the
 * server request: a local search, once started, runs to its end.
 */
export function requestAnalysis(
  base: string,
  fen: string,
  movesSan: readonly string[],
  depth = 13,
  multipv = 3,
  signal?: AbortSignal,
): Promise<PositionAnalysis> {
  return localOrServer(
    () => buildPositionAnalysis(localAnalyzer, { fen, depth, multipv, movesSan }),
    async () => {
      const response = await serverFetch(`${trimBase(base)}/api/engine/analyze`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ fen, depth, multipv, movesSan }),
        signal,
      });
      if (!response.ok) throw new Error(`Erreur moteur Stockfish (${response.status})`);
      return (await response.json()) as PositionAnalysis;
    },
  );
}
