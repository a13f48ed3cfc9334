import { batch, effect, untracked } from '@preact/signals';
import type { BotConfig } from '../bot/playstyles';
import type { BotMove } from '../bot/selectBotMove';
import type { BotGameController, BotGameDeps } from './botGameController';

export const ENGINE_DOWN = 'Le moteur ne répond pas. Vérifie la connexion au serveur.';

type Answer = { move: BotMove } | { error: unknown };

/**
 * Plays the bot's turns: whenever the board is shown, the game runs and the bot is to move,
 * it asks for a move and waits the minimum delay at the same time; the later of the two
 * decides. Any change of screen, game, result, tree or server address drops a pending answer
 * (and asks again when it is still the bot's turn), as does the player's retry after a
 * failure. Returns the function that stops watching.
 */
export function watchBotTurns(game: BotGameController, deps: BotGameDeps): () => void {
  let turn = 0;

  const run = async (mine: number): Promise<void> => {
    const match = game.match.peek()!;
    const tree = game.tree.peek();
    const fen = tree.current.fen;
    const sans = tree.getPathToCurrent().map((n) => n.san ?? '');
    const delayMs = Math.max(0, Number(deps.settings.peek().botDelayMs) || 0);
    const config: BotConfig = {
      engine: 'maia2',
      elo: match.elo,
      adaptive: false,
      playstyle: match.playstyle,
    };
    batch(() => {
      game.thinking.value = true;
      game.engineError.value = null;
    });
    const [answer] = await Promise.all([
      deps.selectMove(fen, sans, config, deps.serverBase.peek()).then(
        (move): Answer => ({ move }),
        (error: unknown): Answer => ({ error }),
      ),
      deps.time.delay(delayMs),
    ]);
    if (mine !== turn) return;
    batch(() => {
      if ('error' in answer) {
        console.warn('Coup du bot impossible', answer.error);
        game.engineError.value = ENGINE_DOWN;
      } else if (!game.playBotMove(answer.move)) {
        // A move that does not fit the position would leave the game waiting in silence.
        console.warn('Coup du bot refusé', answer.move);
        game.engineError.value = ENGINE_DOWN;
      }
      game.thinking.value = false;
    });
  };

  return effect(() => {
    const onBoard = deps.onBoard.value;
    const match = game.match.value;
    const ended = game.resultText.value !== null;
    void game.tree.value;
    void game.version.value;
    void deps.serverBase.value;
    void game.retries.value;
    untracked(() => {
      const mine = ++turn;
      game.thinking.value = false;
      if (!onBoard || !match || ended) return;
      const status = game.status.value;
      if (status.isGameOver || status.turn === match.humanColor) return;
      void run(mine);
    });
  });
}
