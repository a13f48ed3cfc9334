import { FlaskConical } from 'lucide-preact';
import { RECENT_GAMES_SHOWN } from './diagnosisRules';
import type { ChessComGame } from '../server/endpoints';
import { Button } from '../ui/Button';
import { Card } from '../ui/Card';

/** " (1437)", or nothing for a game without ratings (a library game). */
const rating = (r: number) => (Number.isFinite(r) ? ` (${r})` : '');

const RESULT_TONE = (won: boolean | null) =>
  won === true ? 'text-emerald-400' : won === false ? 'text-red-400' : 'text-zinc-400';

export interface RecentGamesProps {
  username: string;
  games: readonly ChessComGame[];
  onReview: (game: ChessComGame) => void;
}

/** The loaded profile's newest games, each one click away from a review. */
export function RecentGames({ username, games, onReview }: RecentGamesProps) {
  return (
    <Card data-testid="scan-recent">
      <h3 class="mb-4 text-sm font-bold text-zinc-100">
        Dernières Parties de {username} (Clique pour lancer le Bilan Game Review sans copier-coller)
      </h3>
      <div class="grid gap-2 md:grid-cols-2">
        {games.slice(0, RECENT_GAMES_SHOWN).map((g) => (
          <div
            key={g.id}
            class="flex items-center gap-3 rounded-xl border border-white/5 bg-zinc-900/60 px-3 py-2.5"
            data-testid="recent-game"
          >
            <div class="min-w-0 flex-1">
              <div class="truncate text-sm font-semibold text-zinc-100">
                {g.white}
                {rating(g.whiteRating)} <span class="font-normal text-zinc-500">contre</span>{' '}
                {g.black}
                {rating(g.blackRating)}
              </div>
              <div class="mt-1 flex flex-wrap gap-x-2 text-xs">
                <span class={RESULT_TONE(g.playerWon)}>{g.resultText}</span>
                <span class="text-zinc-500 uppercase">{g.timeClass}</span>
              </div>
            </div>
            <Button
              class="shrink-0"
              kind="sky"
              onClick={() => onReview(g)}
              icon={<FlaskConical size={16} aria-hidden />}
            >
              Game Review
            </Button>
          </div>
        ))}
      </div>
    </Card>
  );
}
