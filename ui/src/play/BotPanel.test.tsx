import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetStoreForTests } from '../platform/store';
import { BotPanel } from './BotPanel';
import { analysisOf, botHarness, type BotHarness } from './testing/botHarness';

let h: BotHarness;
beforeEach(() => {
  localStorage.clear();
  resetStoreForTests();
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  h?.bot.dispose();
  vi.restoreAllMocks();
});

function renderPanel() {
  const onReview = vi.fn();
  const onRematch = vi.fn();
  const view = () => (
    <BotPanel
      bot={h.bot}
      sans={h.sans() as string[]}
      notation="fr"
      onReview={onReview}
      onRematch={onRematch}
      coach={<div>coach</div>}
    />
  );
  const result = render(view());
  return { ...result, onReview, onRematch, refresh: () => result.rerender(view()) };
}

const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;

describe('the bot game panel', () => {
  it('while the game runs: hint, take-back and resign, top to bottom, then the coach and moves', async () => {
    h = botHarness();
    h.start('white');
    const { container } = renderPanel();
    expect(container.textContent).toMatch(
      /Un indice.*Reprendre.*Abandonner.*coach.*Joue ton premier coup !/,
    );
    expect(button('Un indice').disabled).toBe(false);
    // Nothing to take back at the start.
    expect(button('Reprendre').disabled).toBe(true);

    await act(async () => {
      h.bot.playHumanMove('e2e4');
    });
    // The bot's turn: no hint, but a take-back.
    expect(button('Un indice').disabled).toBe(true);
    expect(button('Reprendre').disabled).toBe(false);
  });

  it('offers the solution once a hint is shown, with the hint text below', async () => {
    h = botHarness();
    h.start('white');
    h.live.value = analysisOf(h.bot.tree.value.current.fen, 'g1f3');
    renderPanel();
    await act(() => void fireEvent.click(button('Un indice')));
    expect(screen.getByTestId('hint-text').textContent).toBe('Regarde ta pièce entourée, en g1.');
    await act(() => void fireEvent.click(button('La solution')));
    expect(screen.getByTestId('hint-text').textContent).toBe('Le cavalier g1 va en f3.');
  });

  it('shows the engine failure above the buttons with a retry', async () => {
    h = botHarness();
    h.start('black');
    await h.asked[0].fail();
    await h.time.advance(0);
    renderPanel();
    const alert = screen.getByRole('alert');
    expect(alert.textContent).toContain(
      'Le moteur ne répond pas. Vérifie la connexion au serveur.',
    );
    await act(() => void fireEvent.click(within(alert).getByRole('button', { name: 'Réessayer' })));
    expect(h.asked).toHaveLength(2);
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('after the end: the result card with the review and the rematch', async () => {
    h = botHarness({ settings: { confirmResign: false } });
    h.start('white');
    const { onReview, onRematch } = renderPanel();
    await act(() => void fireEvent.click(button('Abandonner')));
    const card = screen.getByTestId('bot-result');
    expect(card.textContent).toBe(
      'AbandonPartie enregistrée dans « Mes parties ».Voir le bilanRevanche',
    );
    expect(screen.queryByRole('button', { name: 'Un indice' })).toBeNull();
    fireEvent.click(button('Voir le bilan'));
    fireEvent.click(button('Revanche'));
    expect(onReview).toHaveBeenCalledTimes(1);
    expect(onRematch).toHaveBeenCalledTimes(1);
  });
});
