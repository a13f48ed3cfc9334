import { localAnalyzer, type Analyzer } from '../chess/engine';
import { localOrServer } from '../chess/localFirst';
import { MoveTree } from '../chess/tree';
import { resolveServerUrl, serverFetch, trimBase } from '../server/client';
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

export interface BotMoveDeps {
  analyzer?: Analyzer;
  random?: () => number;
  /** Companion server base, for web mode and when the local engine fails. */
  serverBase?: string;
  desktop?: boolean;
}

export const BOOK_LINE = 'Je connais bien cette ouverture.';
const BOOK_DEPTH = 8;
const STYLE_LINES = 6;

/** The bot's move on this machine's engine: opening book first, then a style choice. */
export async function localBotMove(
  fen: string,
  movesSan: readonly string[],
  config: BotConfig,
  analyzer: Analyzer = localAnalyzer,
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

/** The companion server's bot, which answers with the same record. */
export async function serverBotMove(
  base: string,
  fen: string,
  movesSan: readonly string[],
  config: BotConfig,
): Promise<BotMove> {
  const res = await serverFetch(`${trimBase(base)}/api/engine/bot-move`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ fen, movesSan, bot: config }),
  });
  if (!res.ok) throw new Error(`Erreur calcul Bot (${res.status})`);
  return (await res.json()) as BotMove;
}

/** The bot's reply: local engine first on the desktop, the server otherwise or on failure. */
export function selectBotMove(
  fen: string,
  movesSan: readonly string[],
  config: BotConfig,
  deps: BotMoveDeps = {},
): Promise<BotMove> {
  return localOrServer(
    () => localBotMove(fen, movesSan, config, deps.analyzer, deps.random),
    () => serverBotMove(deps.serverBase ?? resolveServerUrl(), fen, movesSan, config),
    deps.desktop,
  );
}
