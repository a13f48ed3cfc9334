import { localOrServer } from '../chess/localFirst';
import { localReview, type GameReview, type ReviewOptions } from '../chess/review';
import { isDesktop } from '../platform/bridge';
import { localAnalyzer } from '../platform/hostEngine';
import { serverReview } from '../server/engineRequests';

/**
 * The game review, local engine first in the desktop, else the companion server. Only the
 * local review reports its progress; the server answers with the whole review at once.
 */
export function requestReview(
  base: string,
  pgn: string,
  options: ReviewOptions = {},
): Promise<GameReview> {
  return localOrServer(
    () => localReview(localAnalyzer, pgn, options),
    () => serverReview(base, pgn, options.budget ?? 'deep'),
    isDesktop,
  );
}
