import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { CoachChat } from './CoachChat';
import { CoachController } from '../coach/coachController';
import { factsCoachAnswer } from '../coach/factsCoach';
import { KNOWN_QUESTIONS } from '../coach/intent';
import { COACH_EMPTY_TEXT, COACH_SUGGESTIONS } from '../coach/suggestions';

afterEach(cleanup);

function mount() {
  const coach = new CoachController();
  let release: (text: string) => void = () => {};
  const onAsk = vi.fn((q: string) => {
    void coach.ask(q, () => new Promise<string>((r) => (release = r)));
  });
  render(<CoachChat conversation={coach} suggestions={COACH_SUGGESTIONS.bot_game} onAsk={onAsk} />);
  const field = screen.getByPlaceholderText('Ta question au coach...') as HTMLInputElement;
  return { coach, onAsk, field, answer: (t: string) => release(t) };
}

const type = (field: HTMLInputElement, text: string) =>
  fireEvent.input(field, { target: { value: text } });

describe('CoachChat', () => {
  it('asks the trimmed text on Enter, empties the field and waits for the answer', async () => {
    const { onAsk, field, answer } = mount();
    screen.getByText(COACH_EMPTY_TEXT);
    expect(field.maxLength).toBe(500);
    type(field, '   ');
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(onAsk).not.toHaveBeenCalled();

    type(field, '  Suis-je en danger ?  ');
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(onAsk).toHaveBeenCalledWith('Suis-je en danger ?');
    expect(field.value).toBe('');
    await screen.findByText('Le coach réfléchit...');
    expect(screen.queryByText(COACH_EMPTY_TEXT)).toBeNull();
    // Nothing more is asked while the answer is awaited.
    expect((screen.getByTitle('Envoyer') as HTMLButtonElement).disabled).toBe(true);
    const chips = screen.getAllByRole('button').filter((b) => b.title !== 'Envoyer');
    expect(chips.map((b) => [b.textContent, (b as HTMLButtonElement).disabled])).toEqual(
      COACH_SUGGESTIONS.bot_game.map((s) => [s, true]),
    );
    type(field, 'Et maintenant ?');
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(onAsk).toHaveBeenCalledTimes(1);

    answer('Non.\nTon roi est à l’abri.');
    const reply = await screen.findByText(/Ton roi est à l’abri/);
    expect(reply.dataset.role).toBe('coach');
    expect(reply.className).toContain('whitespace-pre-line');
    expect(screen.queryByText('Le coach réfléchit...')).toBeNull();
  });

  it('asks a suggestion as it stands', () => {
    const { onAsk } = mount();
    fireEvent.click(screen.getByText('Pourquoi ce coup du bot ?'));
    expect(onAsk).toHaveBeenCalledWith('Pourquoi ce coup du bot ?');
  });

  it('offers the questions it understands after one it did not, until the next answer', async () => {
    const { onAsk, answer } = mount();
    const chipTexts = () =>
      screen
        .getAllByRole('button')
        .filter((b) => b.title !== 'Envoyer')
        .map((b) => b.textContent);
    fireEvent.click(screen.getByText('Suis-je en danger ?'));
    answer(factsCoachAnswer({ fen: '8/8/8/8/8/8/8/K6k w - - 0 1', question: 'Salut' }).text);
    await screen.findByText(/Je n’ai pas compris/);
    expect(chipTexts()).toEqual(KNOWN_QUESTIONS);
    // Matched whole: the no-break space before "?" is part of the text.
    fireEvent.click(
      screen.getAllByRole('button').find((b) => b.textContent === KNOWN_QUESTIONS[0])!,
    );
    expect(onAsk).toHaveBeenLastCalledWith(KNOWN_QUESTIONS[0]);
    answer('Le fou.');
    await screen.findByText('Le fou.');
    expect(chipTexts()).toEqual(COACH_SUGGESTIONS.bot_game);
  });
});
