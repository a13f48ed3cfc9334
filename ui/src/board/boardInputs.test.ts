import { describe, expect, it } from 'vitest';
import { boardInputFor, type BoardSituation } from './boardInputs';

const AFTER_E4 = 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1';
const base: BoardSituation = {
  mode: 'analysis',
  node: { fen: AFTER_E4, uci: 'e2e4' },
  turn: 'black',
  isCheck: false,
  preview: null,
  bot: null,
  room: null,
};

describe('boardInputFor', () => {
  it.each<[string, Partial<BoardSituation>, string]>([
    ['analysis lets the side to move play', {}, 'both'],
    [
      'bot game, human to move',
      { mode: 'bot_match', bot: { humanColor: 'black', finished: false } },
      'black',
    ],
    [
      'bot game, bot to move',
      { mode: 'bot_match', bot: { humanColor: 'white', finished: false } },
      'none',
    ],
    [
      'bot game finished',
      { mode: 'bot_match', bot: { humanColor: 'black', finished: true } },
      'none',
    ],
    ['bot screen without a game', { mode: 'bot_match' }, 'none'],
    [
      'room active, my turn',
      { mode: 'multiplayer_match', room: { status: 'active', yourColor: 'black' } },
      'black',
    ],
    [
      'room active, their turn',
      { mode: 'multiplayer_match', room: { status: 'active', yourColor: 'white' } },
      'none',
    ],
    [
      'room waiting for a second player',
      { mode: 'multiplayer_match', room: { status: 'waiting', yourColor: 'black' } },
      'none',
    ],
    [
      'spectator',
      { mode: 'multiplayer_match', room: { status: 'active', yourColor: 'spectator' } },
      'none',
    ],
    ['room before its first state', { mode: 'multiplayer_match' }, 'none'],
  ])('%s', (_name, patch, movable) => {
    expect(boardInputFor({ ...base, ...patch }).movableColor).toBe(movable);
  });

  it('shows the current node with its last move and check flag', () => {
    expect(boardInputFor({ ...base, isCheck: true })).toEqual({
      fen: AFTER_E4,
      turnColor: 'black',
      movableColor: 'both',
      lastMove: ['e2', 'e4'],
      isCheck: true,
    });
  });

  it('has no last move at the start', () => {
    const input = boardInputFor({ ...base, node: { fen: 'x', uci: null }, turn: 'white' });
    expect(input.lastMove).toBeUndefined();
  });

  it('while previewing shows the position before the move, frozen, with the mover to play', () => {
    const fenBefore = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
    expect(
      boardInputFor({ ...base, isCheck: true, preview: { fenBefore, mover: 'white' } }),
    ).toEqual({
      fen: fenBefore,
      turnColor: 'white',
      movableColor: 'none',
      lastMove: undefined,
      isCheck: false,
    });
  });
});
