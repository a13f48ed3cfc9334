import { soundPlayer, type SoundPlayer } from '../platform/sound';

export interface MoveSoundFlags {
  gameEnd: boolean;
  check: boolean;
  capture: boolean;
  castle: boolean;
}

type MoveSounds = Pick<
  SoundPlayer,
  'playGameEnd' | 'playCheck' | 'playCastle' | 'playCapture' | 'playMove'
>;

/** Exactly one sound per move: the first that applies of end, check, castling, capture, move. */
export function playMoveSound(flags: MoveSoundFlags, player: MoveSounds = soundPlayer): void {
  if (flags.gameEnd) player.playGameEnd(true);
  else if (flags.check) player.playCheck();
  else if (flags.castle) player.playCastle();
  else if (flags.capture) player.playCapture();
  else player.playMove();
}

/** The flags of a node just played; "game end" means the move mated. */
export function moveSoundFlags(
  node: { isCapture?: boolean; isCheck?: boolean; isCastle?: boolean },
  isCheckmate: boolean,
): MoveSoundFlags {
  return {
    gameEnd: isCheckmate,
    check: node.isCheck === true,
    capture: node.isCapture === true,
    castle: node.isCastle === true,
  };
}
