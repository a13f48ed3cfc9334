import { act, cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { AppController } from '../app/appController';
import type { PositionAnalysis } from '../chess/engine';
import type { CoachRequest } from '../coach/prompt';
import { resetStoreForTests } from '../platform/store';
import { BotCoachCard } from './BotCoachCard';
import { ManualTime, settle } from './testing/manualTime';

const AFTER_E4 = 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1';

const analysisOf = (fen: string): PositionAnalysis => ({
  fen,
  turn: 'black',
  evalCpWhite: 30,
  mateWhite: null,
  winPercentWhite: 52.8,
  opening: null,
  lines: [
    {
      multipv: 1,
      evalCpWhite: 30,
      mateWhite: null,
      bestUci: 'e7e5',
      bestSan: 'e5',
      pvUci: ['e7e5', 'g1f3'],
      pvSan: ['e5', 'Nf3'],
    },
  ],
});

let app: AppController | null = null;
beforeEach(() => {
  localStorage.clear();
  resetStoreForTests();
});
afterEach(() => {
  cleanup();
  app?.dispose();
  app = null;
});

/** A game where the player has Black and the bot opened with 1.e4; the coach is scripted. */
async function gameAfterBotMove() {
  const requests: CoachRequest[] = [];
  const time = new ManualTime();
  const a = (app = new AppController({
    address: { search: '', dropQuery() {} },
    requestAnalysis: (_base, fen) => Promise.resolve(analysisOf(fen)),
    requestReview: () => new Promise(() => {}),
    healthCheck: async () => false,
    playSound: () => {},
    playGameEnd: () => {},
    applySoundSettings: () => {},
    time,
    selectBotMove: () =>
      Promise.resolve({
        uci: 'e2e4',
        san: 'e4',
        evalCpWhite: 30,
        source: 'style_engine',
        flavorLine: 'Au centre !',
      }),
    coachCall: async (req) => {
      requests.push(req);
      return { provider: 'test', model: 'script', explanation: 'Le bot prend le centre.' };
    },
  }));
  a.start();
  a.startBotGame('black');
  await time.advance(5000);
  expect(a.bot.tree.value.current.fen).toBe(AFTER_E4);
  render(<BotCoachCard conversation={a.coach} onAsk={(q) => void a.askCoachQuestion(q)} />);
  return { a, requests };
}

describe('"Demander au coach" beside the bot game', () => {
  it("discusses the game's board from the player's side, with the bot's last move", async () => {
    const { a, requests } = await gameAfterBotMove();
    // The player turned the board round: still advised as Black.
    a.flip();
    for (const chip of ['Quel est mon plan ?', 'Suis-je en danger ?']) {
      expect(screen.getByRole('button', { name: chip })).toBeTruthy();
    }
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Pourquoi ce coup du bot ?' }));
      await settle();
    });
    expect(requests).toHaveLength(1);
    expect(requests[0]).toMatchObject({
      fen: AFTER_E4,
      playerColor: 'black',
      question: 'Pourquoi ce coup du bot ?',
      bestMoveSan: 'e5',
    });
    expect(requests[0].lastMoveText).toMatch(/e2.*e4/);
    const said = screen.getAllByText(/./, { selector: '[data-role]' }).map((p) => p.textContent);
    expect(said[0]).toBe('Pourquoi ce coup du bot ?');
    expect(said[1]).toMatch(/^Le bot prend le centre\.\n\nStockfish conseille : .*e7.*e5.*\.$/);
  });

  it('starts empty again with the rematch, but not when coming back to the same game', async () => {
    const { a } = await gameAfterBotMove();
    await act(async () => {
      await a.askCoachQuestion('Quel est mon plan ?');
    });
    a.navigateTo('home');
    a.resumeBotGame(a.library.games.value[0]);
    expect(a.coach.messages.value).toHaveLength(2);
    await act(async () => {
      a.rematch();
      await settle();
    });
    expect(a.coach.messages.value).toEqual([]);
    expect(screen.getByText(/^Pose une question sur la position/)).toBeTruthy();
  });
});
