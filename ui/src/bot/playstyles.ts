import table from '@data/playstyles.json';

export type PlaystyleId =
  'human_balanced' | 'aggressive' | 'defensive' | 'tricky' | 'positional' | 'grinder' | 'chaotic';

export interface PlaystyleWeights {
  kingAttack: number;
  solidity: number;
  tacticalTension: number;
  simplification: number;
}

export interface Playstyle {
  id: PlaystyleId;
  label: string;
  emoji: string;
  tagline: string;
  contempt: number;
  weights: PlaystyleWeights;
  /** What the bot says after a move chosen by style. */
  chatLines: readonly string[];
}

/** The bot as described to the move selection and to the server's bot endpoint. */
export interface BotConfig {
  engine: 'maia2' | 'stockfish17';
  elo: number;
  adaptive?: boolean;
  playstyle?: string;
}

export const DEFAULT_PLAYSTYLE_ID: PlaystyleId = 'human_balanced';

/** All seven, in the order every list offers them. */
export const PLAYSTYLES: readonly Playstyle[] = table as Playstyle[];

export function playstyleById(id: string): Playstyle | undefined {
  return PLAYSTYLES.find((p) => p.id === id);
}

/** One of the style's lines, uniformly at random. */
export function pickChatLine(style: Playstyle, random: () => number = Math.random): string {
  const lines = style.chatLines;
  return lines[Math.min(lines.length - 1, Math.floor(random() * lines.length))];
}
