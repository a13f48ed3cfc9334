import { buildPositionAnalysis, type PositionAnalysis } from '../chess/engine';
import { localOrServer } from '../chess/localFirst';
import { isDesktop } from '../platform/bridge';
import { localAnalyzer, slotAnalyzer } from '../platform/hostEngine';
import { serverAnalysis } from '../server/engineRequests';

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
    () => serverAnalysis(base, fen, movesSan, depth, multipv, signal),
    isDesktop,
    signal,
  );
}
