// Tests only: Chess.com records as the companion server sends them.
import type { ChessComGame, ChessComProfile, ChessComScan } from '../endpoints';

export function chessComGame(n: number, extra: Partial<ChessComGame> = {}): ChessComGame {
  return {
    id: String(1000 + n),
    white: 'ana_fr',
    whiteRating: 1400 + n,
    black: `adversaire${n}`,
    blackRating: 1350,
    resultText: 'Victoire par abandon',
    timeClass: 'blitz',
    playerWon: true,
    playerColor: 'white',
    endTime: 1_790_000_000 + n * 600,
    pgn: `[Event "Live Chess"]\n[Site "Chess.com"]\n\n1. e4 e5 2. Nf3 Nc6 ${n}. a3 *`,
    ...extra,
  };
}

export function chessComProfile(games: number, extra: Partial<ChessComProfile> = {}) {
  return {
    username: 'Ana_FR',
    avatar: 'https://images.example/ana.png',
    title: 'WCM',
    country: 'FR',
    ratings: { bullet: 1288, blitz: 1437, rapid: 1511 },
    recentGames: Array.from({ length: games }, (_, i) => chessComGame(games - i)),
    ...extra,
  } satisfies ChessComProfile;
}

export function scanOf(games: number, extra: Partial<ChessComScan> = {}): ChessComScan {
  return {
    gamesAnalyzed: games,
    overallWinRatePct: 55,
    overallAccuracy: 81.4,
    coachSynthesis: 'Ta finale est solide.',
    trainingPriorities: ['Un', 'Deux', 'Trois'],
    phaseAccuracy: { opening: 88.3, middlegame: 67.9, endgame: 80 },
    phaseBlunders: { opening: 1, middlegame: 4, endgame: 0 },
    bestOpenings: [{ eco: 'C50', name: 'Partie italienne', games: 3, winRatePct: 83.3 }],
    weakestOpenings: [],
    timeManagement: { impulsiveBlunders: 2, timeTroubleBlunders: 1 },
    criticalBlunders: [],
    ...extra,
  };
}
