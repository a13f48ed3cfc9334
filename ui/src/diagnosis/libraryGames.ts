// Which library games a diagnosis reads, and how each one enters the figures.
import type { JudgedGame, JudgedMove } from '../chess/diagnosisFigures';
import type { GameMode, SavedGame } from '../savedGames/library';
import type { ChessComGame } from '../server/endpoints';

export type SourceFilter = 'all' | GameMode;

/** The library's source badges. */
const SOURCE_LABELS: Record<GameMode, string> = {
  bot: 'Bot',
  multiplayer: 'Multi',
  chesscom: 'Chess.com',
  imported: 'Importée',
};

export const SOURCE_FILTERS: readonly { value: SourceFilter; label: string }[] = [
  { value: 'all', label: 'Toutes' },
  { value: 'bot', label: SOURCE_LABELS.bot },
  { value: 'multiplayer', label: SOURCE_LABELS.multiplayer },
  { value: 'chesscom', label: SOURCE_LABELS.chesscom },
  { value: 'imported', label: SOURCE_LABELS.imported },
];

export const LIBRARY_COUNT_CHOICES = [10, 20, 25, 50] as const;
export const LIBRARY_DEFAULT_COUNT = 20;

/** A finished game whose player's side is known. */
export type DiagnosableGame = SavedGame & Required<Pick<SavedGame, 'playerColor' | 'playerResult'>>;

function diagnosable(g: SavedGame): g is DiagnosableGame {
  return (
    !g.inProgress &&
    (g.playerColor === 'white' || g.playerColor === 'black') &&
    (g.playerResult === 'win' || g.playerResult === 'loss' || g.playerResult === 'draw') &&
    typeof g.pgn === 'string'
  );
}

const time = (g: SavedGame) => (Number.isFinite(g.timestamp) ? g.timestamp : 0);

/** The newest `count` finished games of the source whose player's side is known. */
export function chooseGames(
  library: readonly SavedGame[],
  source: SourceFilter,
  count: number,
): DiagnosableGame[] {
  return library
    .filter(diagnosable)
    .filter((g) => source === 'all' || g.mode === source)
    .sort((a, b) => time(b) - time(a))
    .slice(0, count);
}

/** "Moi contre Bot 1200, 14/03/2026". */
export function gameLabel(g: SavedGame): string {
  const day = typeof g.playedAt === 'string' ? g.playedAt.split(/\s+/)[0] : '';
  return `${g.whiteName} contre ${g.blackName}${day ? `, ${day}` : ''}`;
}

/**
 * A game with its judged moves; without them (a game reviewed on the analysis board before),
 * its stored accuracy stands for its moves.
 */
export function judgedGame(
  g: DiagnosableGame,
  moves: JudgedMove[] | null,
  opening: { eco: string; name: string } | null,
): JudgedGame {
  return {
    label: gameLabel(g),
    playerColor: g.playerColor,
    result: g.playerResult,
    opening,
    moves: moves ?? [],
    ...(moves === null && g.accuracy ? { accuracy: g.accuracy[g.playerColor] } : {}),
  };
}

/** A library game in the shape of the recent-games tiles. */
export function recentTile(g: SavedGame): ChessComGame {
  return {
    id: g.id,
    white: g.whiteName,
    whiteRating: Number.NaN,
    black: g.blackName,
    blackRating: Number.NaN,
    resultText: g.resultLabel,
    timeClass: SOURCE_LABELS[g.mode] ?? '',
    playerWon: g.playerResult === 'win' ? true : g.playerResult === 'loss' ? false : null,
    playerColor: g.playerColor ?? 'white',
    endTime: time(g),
    pgn: g.pgn,
  };
}
