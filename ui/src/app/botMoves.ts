import type { BotConfig } from '../bot/playstyles';
import { localBotMove, type BotMove } from '../bot/selectBotMove';
import type { Analyzer } from '../chess/engine';
import { localOrServer } from '../chess/localFirst';
import { isDesktop } from '../platform/bridge';
import { localAnalyzer } from '../platform/hostEngine';
import { resolveServerUrl } from '../server/client';
import { serverBotMove } from '../server/engineRequests';

export interface BotMoveDeps {
  analyzer?: Analyzer;
  random?: () => number;
  /** Companion server base, for web mode and when the local engine fails. */
  serverBase?: string;
  desktop?: boolean;
}

/** The bot's reply: local engine first on the desktop, the server otherwise or on failure. */
export function selectBotMove(
  fen: string,
  movesSan: readonly string[],
  config: BotConfig,
  deps: BotMoveDeps = {},
): Promise<BotMove> {
  return localOrServer(
    () => localBotMove(fen, movesSan, config, deps.analyzer ?? localAnalyzer, deps.random),
    () => serverBotMove(deps.serverBase ?? resolveServerUrl(), fen, movesSan, config),
    deps.desktop ?? isDesktop,
  );
}
