import type { Side } from '../chess/side';

/** One game against the bot: who plays which side, at what level and style. */
export interface BotMatch {
  id: string;
  startedAt: number;
  humanColor: Side;
  elo: number;
  playstyle: string;
  timeIdx: number;
}

export interface BotStart {
  color: Side | 'random';
  elo: number;
  playstyle: string;
  timeIdx: number;
}
