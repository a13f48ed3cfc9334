import { describe, expect, it } from 'vitest';
import type { GameReview } from '../chess/review';
import type { RoomState } from '../server/roomState';
import { playerBarInfo, type BarContext } from './playerBarInfo';
import type { PublicProfile } from '../savedGames/stats';

const profile: PublicProfile = {
  avatar: 'rocket',
  color: 'violet',
  bio: '',
  favoriteOpening: '',
  stats: { games: 3, wins: 1, draws: 1, losses: 1 },
};

const base: BarContext = {
  mode: 'bot_match',
  displayName: 'Léa',
  avatar: 'cat',
  avatarColor: 'rose',
  bot: {
    id: 'bot_1_abcd',
    startedAt: 1,
    humanColor: 'black',
    elo: 1800,
    playstyle: 'tricky',
    timeIdx: 0,
  },
  playstyleLabel: (id) => (id === 'tricky' ? 'Gambit / Piégeur' : id),
  room: null,
  review: null,
};

const room = {
  status: 'active',
  yourColor: 'white',
  players: { white: 'Léa', black: 'Max' },
  profiles: { white: profile, black: null },
} as unknown as RoomState;

describe('playerBarInfo', () => {
  it.each<[string, Partial<BarContext>, 'white' | 'black', unknown]>([
    [
      'bot side',
      {},
      'white',
      { name: 'Bot Gambit / Piégeur', badge: '1800 Elo', avatar: { kind: 'robot' }, profile: null },
    ],
    [
      'human side against the bot',
      {},
      'black',
      {
        name: 'Léa',
        badge: null,
        avatar: { kind: 'tile', avatar: 'cat', color: 'rose' },
        profile: { kind: 'own' },
      },
    ],
    [
      'my seat in a room',
      { mode: 'multiplayer_match', room },
      'white',
      {
        name: 'Léa',
        badge: 'Toi',
        avatar: { kind: 'tile', avatar: 'rocket', color: 'violet' },
        profile: { kind: 'room', profile },
      },
    ],
    [
      'opponent without a profile: knight on slate, nothing to open',
      { mode: 'multiplayer_match', room },
      'black',
      {
        name: 'Max',
        badge: null,
        avatar: { kind: 'tile', avatar: 'knight', color: 'slate' },
        profile: null,
      },
    ],
    [
      'empty seat',
      { mode: 'multiplayer_match', room: { ...room, players: { white: 'Léa', black: null } } },
      'black',
      {
        name: "En attente d'un joueur...",
        badge: null,
        avatar: { kind: 'tile', avatar: 'knight', color: 'slate' },
        profile: null,
      },
    ],
    [
      'room before its first state',
      { mode: 'multiplayer_match' },
      'white',
      {
        name: "En attente d'un joueur...",
        badge: null,
        avatar: { kind: 'tile', avatar: 'knight', color: 'slate' },
        profile: null,
      },
    ],
    [
      'analysis without review',
      { mode: 'analysis' },
      'black',
      {
        name: 'Noirs',
        badge: null,
        avatar: { kind: 'tile', avatar: 'knight', color: 'slate' },
        profile: null,
      },
    ],
    [
      'analysis with review',
      {
        mode: 'analysis',
        review: {
          headers: { white: 'Carlsen', black: 'Noirs' },
          whiteSummary: { accuracy: 93.4 },
          blackSummary: { accuracy: 71 },
        } as unknown as GameReview,
      },
      'white',
      {
        name: 'Carlsen',
        badge: '93,4\u00a0%',
        avatar: { kind: 'tile', avatar: 'knight', color: 'amber' },
        profile: null,
      },
    ],
  ])('%s', (_name, patch, side, info) => {
    expect(playerBarInfo({ ...base, ...patch }, side)).toEqual(info);
  });
});
