// How the bot's Elo shapes its play: engine depth, how far below the best line it may stray,
// and how much random noise it adds to its scores.

export const MIN_BOT_ELO = 400;
export const MAX_BOT_ELO = 3200;

/** Nearest integer, halves rounded up. */
export const roundHalfUp = (x: number): number => Math.floor(x + 0.5);

export function clampElo(elo: number): number {
  return Math.min(MAX_BOT_ELO, Math.max(MIN_BOT_ELO, elo));
}

export function depthForElo(elo: number): number {
  if (elo < 1000) return 6;
  if (elo < 1700) return 9;
  if (elo < 2300) return 12;
  return 15;
}

/** Centipawns below the best line that a candidate may lose and still be considered. */
export function windowForElo(elo: number): number {
  const e = clampElo(elo);
  return roundHalfUp(370 * ((3250 - e) / 2850) ** 2 + 28);
}

/** Full width of the uniform noise added to each candidate's score. */
export function noiseAmplitudeForElo(elo: number): number {
  const e = clampElo(elo);
  return Math.max(3, roundHalfUp((3200 - e) / 45));
}
