import type { GameReview } from '../chess/review';
import type { BotMatch } from '../bot/match';
import type { BoardMode } from './boardInputs';
import type { Side } from '../chess/side';
import type { RoomState } from '../server/roomState';
import type { PublicProfile } from '../savedGames/stats';
import { percentText } from '../common/percentText';

export type BarAvatar = { kind: 'robot' } | { kind: 'tile'; avatar: string; color: string };

/** Whose profile a click on the bar's avatar opens. */
export type BarProfile = { kind: 'own' } | { kind: 'room'; profile: PublicProfile } | null;

export interface PlayerBarInfo {
  name: string;
  badge: string | null;
  avatar: BarAvatar;
  profile: BarProfile;
}

export interface BarContext {
  mode: BoardMode;
  displayName: string;
  avatar: string;
  avatarColor: string;
  bot: BotMatch | null;
  playstyleLabel: (id: string) => string;
  room: RoomState | null;
  review: GameReview | null;
  /** The players of the game under analysis, from its library record or its tags. */
  players?: Record<Side, string> | null;
}

const SIDE_NAME: Record<Side, string> = { white: 'Blancs', black: 'Noirs' };

/** Name, badge, avatar and profile of one side's bar, by mode. */
export function playerBarInfo(ctx: BarContext, side: Side): PlayerBarInfo {
  switch (ctx.mode) {
    case 'bot_match': {
      const humanColor = ctx.bot?.humanColor ?? 'white';
      if (side === humanColor) {
        return {
          name: ctx.displayName,
          badge: null,
          avatar: { kind: 'tile', avatar: ctx.avatar, color: ctx.avatarColor },
          profile: { kind: 'own' },
        };
      }
      return {
        name: `Bot ${ctx.bot ? ctx.playstyleLabel(ctx.bot.playstyle) : ''}`.trim(),
        badge: ctx.bot ? `${ctx.bot.elo} Elo` : null,
        avatar: { kind: 'robot' },
        profile: null,
      };
    }
    case 'multiplayer_match': {
      const name = ctx.room?.players[side] ?? null;
      const profile = ctx.room?.profiles[side] ?? null;
      return {
        name: name ?? "En attente d'un joueur...",
        badge: ctx.room?.yourColor === side ? 'Toi' : null,
        avatar: {
          kind: 'tile',
          avatar: profile?.avatar ?? 'knight',
          color: profile?.color ?? 'slate',
        },
        profile: name && profile ? { kind: 'room', profile } : null,
      };
    }
    case 'analysis': {
      const headerName = ctx.players?.[side] || ctx.review?.headers[side];
      const summary = side === 'white' ? ctx.review?.whiteSummary : ctx.review?.blackSummary;
      return {
        name: headerName || SIDE_NAME[side],
        badge: summary ? percentText(summary.accuracy) : null,
        avatar: { kind: 'tile', avatar: 'knight', color: side === 'white' ? 'amber' : 'slate' },
        profile: null,
      };
    }
  }
}
