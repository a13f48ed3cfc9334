import { serverFetch, trimBase } from '../server/client';
import {
  buildPositionAnalysis,
  localAnalyzer,
  slotAnalyzer,
  type PositionAnalysis,
} from './engine';
import { localOrServer } from './localFirst';

/**
 * Analysis of one position, local engine first in the desktop. The signal cancels the server
 * request; a local search is cancelled only by a newer request in the same `slot`, which the
 * host's engine queue puts in its place (the replaced one rejects, and the server is not asked
 * once the signal is aborted).
 */
export function requestAnalysis(
  base: string,
  fen: string,
  movesSan: readonly string[],
  depth = 13,
  multipv = 3,
  signal?: AbortSignal,
  slot?: string,
): Promise<PositionAnalysis> {
  const analyzer = slot === undefined ? localAnalyzer : slotAnalyzer(slot);
  return localOrServer(
    () => buildPositionAnalysis(analyzer, { fen, depth, multipv, movesSan }),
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
    undefined,
    signal,
  );
}
