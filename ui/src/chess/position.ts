import { Chess } from 'chessops/chess';
import { parseFen } from 'chessops/fen';

export const START_FEN = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';

/** Reads FEN text into a playable position; throws the French message on failure. */
export function strictPosition(fen: string): Chess {
  const setup = parseFen(fen);
  if (setup.isErr) throw new Error(`FEN invalide : ${fen}`);
  const pos = Chess.fromSetup(setup.value);
  if (pos.isErr) throw new Error(`Position illégale : ${fen}`);
  return pos.value;
}

/** Same tests as strictPosition, without throwing. */
export function lenientPosition(fen: string): Chess | undefined {
  const setup = parseFen(fen);
  if (setup.isErr) return undefined;
  const pos = Chess.fromSetup(setup.value);
  return pos.isOk ? pos.value : undefined;
}

/** Side to move as the FEN's second field says it, without building a position. */
export function fenTurn(fen: string): 'white' | 'black' {
  return fen.trim().split(/\s+/)[1] === 'b' ? 'black' : 'white';
}
