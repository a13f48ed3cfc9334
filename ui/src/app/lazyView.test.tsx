import { fireEvent, render, waitFor } from '@testing-library/preact';
import { render as draw } from 'preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { LOAD_FAILURE_TEXT, lazyView } from './lazyView';

function Greeting({ name }: { name: string }) {
  return <p>Bonjour {name}</p>;
}

afterEach(() => vi.restoreAllMocks());

describe('screens loaded on demand', () => {
  it('loads once, shows a wait text meanwhile, then the view with its props', async () => {
    let release: (c: typeof Greeting) => void = () => {};
    const load = vi.fn(() => new Promise<typeof Greeting>((ok) => (release = ok)));
    const View = lazyView(load);
    const first = render(<View name="Zoé" />);
    expect(first.getByText('Chargement…')).toBeTruthy();
    release(Greeting);
    await first.findByText('Bonjour Zoé');
    // Drawn again later: no second load, no wait text.
    const second = render(<View name="Bo" />);
    expect(second.getByText('Bonjour Bo')).toBeTruthy();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it('says in French that the part could not be loaded, and loads again on request', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const load = vi
      .fn<() => Promise<typeof Greeting>>()
      .mockRejectedValueOnce(new TypeError('Failed to fetch dynamically imported module'))
      .mockResolvedValueOnce(Greeting);
    const View = lazyView(load);
    const { findByRole, getByRole, findByText, container } = render(<View name="Zoé" />);
    const alert = await findByRole('alert');
    expect(alert.textContent).toContain('Chargement impossible');
    expect(alert.textContent).toContain(LOAD_FAILURE_TEXT);
    // The browser's own words never reach the screen.
    expect(container.textContent).not.toContain('Failed to fetch');
    fireEvent.click(getByRole('button', { name: 'Réessayer' }));
    await findByText('Bonjour Zoé');
    expect(load).toHaveBeenCalledTimes(2);
    await waitFor(() => expect(container.querySelector('[role="alert"]')).toBeNull());
  });

  // A screen opened, left before its code arrived, and opened again at once: the code arrives
  // between the drawing and its effect. Drawn without the test library's act(), which would run
  // the effect at once and hide the gap a browser has.
  it('shows a screen whose code arrives between its drawing and its effect', async () => {
    let release: (c: typeof Greeting) => void = () => {};
    const load = vi.fn(() => new Promise<typeof Greeting>((ok) => (release = ok)));
    const View = lazyView(load);
    const root = document.createElement('div');
    document.body.append(root);
    try {
      draw(<View name="Zoé" />, root);
      await waitFor(() => expect(load).toHaveBeenCalledTimes(1));
      expect(root.textContent).toBe('Chargement…');
      draw(null, root); // left for another screen
      draw(<View name="Zoé" />, root); // and back, the load still on its way
      release(Greeting); // arrives before the new drawing's effect runs
      await waitFor(() => expect(root.textContent).toBe('Bonjour Zoé'));
      expect(load).toHaveBeenCalledTimes(1);
    } finally {
      draw(null, root);
      root.remove();
    }
  });
});
