import { fireEvent } from '@testing-library/preact';
import { afterEach, describe, expect, it } from 'vitest';
import { askConfirm } from './ConfirmDialog';

const dialog = () => document.querySelector<HTMLElement>('[role="alertdialog"]');
const button = (answer: 'yes' | 'no') =>
  document.querySelector<HTMLButtonElement>(`[data-answer="${answer}"]`)!;

afterEach(() => {
  document.body.innerHTML = '';
});

describe('askConfirm', () => {
  it('asks in French in the page, the yes button styled as danger when destructive', () => {
    void askConfirm({
      message: 'Supprimer cette partie ?',
      confirmLabel: 'Supprimer',
      destructive: true,
    });
    expect(dialog()?.textContent).toContain('Supprimer cette partie ?');
    expect(button('no').textContent).toBe('Annuler');
    expect(button('yes').textContent).toBe('Supprimer');
    expect(button('yes').className).toContain('bg-red-600');
    expect(document.activeElement).toBe(button('yes'));
  });

  it.each<[string, () => void, boolean]>([
    ['Enter', () => fireEvent.keyDown(button('yes'), { key: 'Enter' }), true],
    ['Escape', () => fireEvent.keyDown(button('yes'), { key: 'Escape' }), false],
    ['Enter on "Annuler"', () => fireEvent.keyDown(button('no'), { key: 'Enter' }), false],
    ['a click on yes', () => fireEvent.click(button('yes')), true],
    ['a click on "Annuler"', () => fireEvent.click(button('no')), false],
    [
      'a click outside',
      () => fireEvent.click(document.querySelector('[data-testid="confirm-dialog"]')!),
      false,
    ],
  ])('%s gives its answer and closes, focus back where it was', async (_, act, expected) => {
    const before = document.createElement('button');
    document.body.appendChild(before);
    before.focus();
    const answer = askConfirm('Abandonner la partie ?');
    act();
    await expect(answer).resolves.toBe(expected);
    expect(dialog()).toBeNull();
    expect(document.activeElement).toBe(before);
  });

  it('keeps Tab inside the dialog, both ways', () => {
    void askConfirm('Recommencer ?');
    const yes = button('yes');
    const no = button('no');
    fireEvent.keyDown(yes, { key: 'Tab' });
    expect(document.activeElement).toBe(no);
    fireEvent.keyDown(no, { key: 'Tab', shiftKey: true });
    expect(document.activeElement).toBe(yes);
  });

  it('stops keys meant for the screen behind', () => {
    let seen = 0;
    const count = () => seen++;
    window.addEventListener('keydown', count);
    void askConfirm('Recommencer ?');
    fireEvent.keyDown(button('yes'), { key: 'ArrowRight' });
    window.removeEventListener('keydown', count);
    expect(seen).toBe(0);
  });
});
