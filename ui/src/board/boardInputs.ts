import type { Side } from '../chess/side';
import type { MovableColor } from './shapes';

export type { MovableColor };

export type BoardMode = 'analysis' | 'bot_match' | 'multiplayer_match';

export interface BoardSituation {
  mode: BoardMode;
  /** The shown tree's current node. */
  node: { fen: string; uci: string | null };
  /** Status of that node's position. */
  turn: Side;
  isCheck: boolean;
  /** Set only while a reviewed move is being previewed (analysis). */
  preview: { fenBefore: string; mover: Side } | null;
  /** The bot game, when one exists. */
  bot: { humanColor: Side; finished: boolean } | null;
  /** The room, once a state has arrived. */
  room: { status: 'waiting' | 'active' | 'finished'; yourColor: Side | 'spectator' } | null;
}

export interface BoardInput {
  fen: string;
  turnColor: Side;
  movableColor: MovableColor;
  lastMove: [string, string] | undefined;
  isCheck: boolean;
}

/** What the board is given on the three board screens. */
export function boardInputFor(s: BoardSituation): BoardInput {
  if (s.preview) {
    return {
      fen: s.preview.fenBefore,
      turnColor: s.preview.mover,
      movableColor: 'none',
      lastMove: undefined,
      isCheck: false,
    };
  }
  const uci = s.node.uci;
  return {
    fen: s.node.fen,
    turnColor: s.turn,
    movableColor: movableFor(s),
    lastMove: uci ? [uci.slice(0, 2), uci.slice(2, 4)] : undefined,
    isCheck: s.isCheck,
  };
}

function movableFor(s: BoardSituation): MovableColor {
  switch (s.mode) {
    case 'analysis':
      return 'both';
    case 'bot_match':
      return s.bot && !s.bot.finished && s.turn === s.bot.humanColor ? s.bot.humanColor : 'none';
    case 'multiplayer_match':
      return s.room && s.room.status === 'active' && s.room.yourColor === s.turn ? s.turn : 'none';
  }
}
