import type { Analyzer } from '../chess/engine';
import { MoveTree } from '../chess/tree';
import { pickBookMove } from './book';
import { depthForElo } from './elo';
import { DEFAULT_PLAYSTYLE_ID, playstyleById, type BotConfig } from './playstyles';
import { chooseStyledMove } from './styledMove';

export interface BotMove {
  uci: string;
  /** With its check or mate suffix. */
  san: string;
  /** White's view, after the move, as the engine reported it. */
  evalCpWhite: number;
  source: 'opening_book' | 'style_engine';
  flavorLine: string;
}

export const BOOK_LINE = 'Je connais bien cette ouverture.';
const BOOK_DEPTH = 8;
const STYLE_LINES = 6;

/** The bot's move on the given engine: opening book first, then a style choice. */
export async function localBotMove(
  fen: string,
  movesSan: readonly string[],
  config: BotConfig,
  analyzer: Analyzer,
  random: () => number = Math.random,
): Promise<BotMove> {
  const tree = new MoveTree(fen);
  if (tree.getStatus().isGameOver) throw new Error('La partie est déjà terminée.');
  const styleId = config.playstyle ?? DEFAULT_PLAYSTYLE_ID;
  const style = playstyleById(styleId);
  if (!style) throw new Error(`Style de jeu inconnu : ${styleId}`);

  const bookSan = pickBookMove(movesSan, style.id, random);
  const node = bookSan !== undefined ? tree.playSan(bookSan) : null;
  if (node && node.uci && node.san) {
    const after = await analyzer(node.fen, BOOK_DEPTH, 1);
    return {
      uci: node.uci,
      san: node.san,
      evalCpWhite: after.lines[0]?.evalCpWhite ?? 0,
      source: 'opening_book',
      flavorLine: BOOK_LINE,
    };
  }

  const { turn, lines } = await analyzer(fen, depthForElo(config.elo), STYLE_LINES);
  if (lines.length === 0) throw new Error('Aucune ligne du moteur.');
  const sign = turn === 'white' ? 1 : -1;
  const candidates = lines.map((l) => ({ uci: l.bestUci, evalCp: l.evalCpWhite * sign }));
  const chosen = chooseStyledMove(fen, candidates, style, config.elo, random);
  return {
    uci: chosen.uci,
    san: chosen.san,
    evalCpWhite: lines[chosen.index].evalCpWhite,
    source: 'style_engine',
    flavorLine: chosen.flavorLine,
  };
}
