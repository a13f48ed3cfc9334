// A player's public card, as it is shared with the companion server and shown to others.

export interface GameStats {
  games: number;
  wins: number;
  draws: number;
  losses: number;
}

export interface PublicProfile {
  avatar: string;
  color: string;
  bio: string;
  favoriteOpening: string;
  stats: GameStats;
  chesscom?: { username: string; bullet?: number; blitz?: number; rapid?: number };
}
