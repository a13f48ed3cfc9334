import { cleanup, fireEvent, render, waitFor } from '@testing-library/preact';
import { afterAll, afterEach, describe, expect, it, vi } from 'vitest';
import { UciEngine } from '../chess/testing/uciEngine';
import { updateHost, type UpdateHost, type UpdateHostScript } from '../platform/testing/updateHost';

type Banner = typeof import('./UpdateBanner');

async function loadBanner(script?: UpdateHostScript): Promise<{ mod: Banner; host?: UpdateHost }> {
  vi.resetModules();
  const host = script && updateHost(script);
  if (host) window.__PAWNFORGE_HOST__ = host;
  else delete window.__PAWNFORGE_HOST__;
  return { mod: await import('./UpdateBanner'), host };
}

const OFFER = {
  handle: 1,
  version: '0.6.0',
  body: 'Nouveautés :\n- revue plus rapide\n- sons',
  date: '2026-01-01T00:00:00Z',
  currentVersion: '0.5.1',
};
const KNOWN_SIZE = [
  { event: 'Started', data: { contentLength: 2000 } },
  { event: 'Progress', data: { chunkLength: 1000 } },
  { event: 'Progress', data: { chunkLength: 1000 } },
  { event: 'Progress', data: { chunkLength: 10 } },
  { event: 'Finished' },
];
const UNKNOWN_SIZE = [
  { event: 'Started', data: {} },
  { event: 'Progress', data: { chunkLength: 1000 } },
  { event: 'Finished' },
];
const FEN = 'r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3';

const engine = new UciEngine();
afterAll(() => engine.stop());
afterEach(() => {
  cleanup();
  delete window.__PAWNFORGE_HOST__;
  vi.restoreAllMocks();
});

/** Every label the install button showed, in order, while `run` went on. */
function labelsOf(button: HTMLElement): { labels: string[]; stop: () => void } {
  const labels = [button.textContent ?? ''];
  const observer = new MutationObserver(() => {
    const text = button.textContent ?? '';
    if (text !== labels.at(-1)) labels.push(text);
  });
  observer.observe(button, { subtree: true, childList: true, characterData: true });
  return { labels, stop: () => observer.disconnect() };
}

describe('UpdateBanner', () => {
  it('shows nothing without an offer: web mode, nothing newer, a failed check', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    for (const script of [undefined, { check: null }, { check: { fail: 'Délai dépassé' } }]) {
      const { mod, host } = await loadBanner(script);
      const { container } = render(<mod.UpdateBanner />);
      await new Promise((r) => setTimeout(r, 20));
      expect(container.innerHTML).toBe('');
      expect(host?.calls.length ?? 0).toBe(script ? 1 : 0);
      cleanup();
    }
    expect(log).toHaveBeenCalledTimes(1);
    expect(log.mock.calls[0][0]).toBe('Vérification des mises à jour impossible');
  });

  it('offers the version with its notes, line breaks kept', async () => {
    const { mod } = await loadBanner({ check: OFFER });
    const { findByText, getByTestId, getByRole } = render(<mod.UpdateBanner />);
    await findByText('Mise à jour 0.6.0 disponible');
    const notes = getByTestId('update-banner').querySelector('p');
    expect(notes?.textContent).toBe(OFFER.body);
    expect(notes?.className).toContain('whitespace-pre-wrap');
    expect(notes?.className).toContain('overflow-y-auto');
    const button = getByRole('button', { name: 'Installer et redémarrer' });
    expect((button as HTMLButtonElement).disabled).toBe(false);
    expect(getByTestId('update-banner').querySelector('[role="alert"]')).toBeNull();
  });

  it('shows the percentage, never above 100, or "Téléchargement..." to the end without a size', async () => {
    const cases = [
      [
        KNOWN_SIZE,
        ['Installer et redémarrer', 'Téléchargement...', '0\u00a0%', '50\u00a0%', '100\u00a0%'],
      ],
      [UNKNOWN_SIZE, ['Installer et redémarrer', 'Téléchargement...']],
    ] as const;
    for (const [progress, expected] of cases) {
      const { mod, host } = await loadBanner({ check: OFFER, progress: [...progress] });
      const { findByRole } = render(<mod.UpdateBanner />);
      const button = await findByRole('button', { name: 'Installer et redémarrer' });
      const seen = labelsOf(button);
      fireEvent.click(button);
      await waitFor(() => expect(host?.calls.at(-1)?.name).toBe('process_restart'));
      seen.stop();
      expect(seen.labels).toEqual(expected);
      expect((button as HTMLButtonElement).disabled).toBe(true);
      cleanup();
    }
  });

  it('after a failed download, shows why, leaves the engine running and starts again from zero', async () => {
    const { mod, host } = await loadBanner({
      check: OFFER,
      progress: KNOWN_SIZE.slice(0, 2),
      downloadFails: 'Signature refusée : faite avec une autre clé que celle du projet',
      engine: (name, args) =>
        name === 'engine_stop'
          ? engine.stop()
          : engine.analyze(String(args.fen), Number(args.depth), Number(args.multipv)),
    });
    await engine.analyze(FEN, 1, 1);
    const { findByRole, findByText } = render(<mod.UpdateBanner />);
    const button = (await findByRole('button', {
      name: 'Installer et redémarrer',
    })) as HTMLButtonElement;
    fireEvent.click(button);
    await findByText(
      'Mise à jour impossible : Signature refusée : faite avec une autre clé que celle du projet',
    );
    expect(button.textContent).toBe('Installer et redémarrer');
    expect(button.disabled).toBe(false);
    expect(host?.calls.map((c) => c.name)).not.toContain('engine_stop');
    const searchesBefore = engine.searches;
    await expect(
      host?.invoke('engine_analyze', { fen: FEN, depth: 1, multipv: 1 }),
    ).resolves.toContainEqual(expect.stringMatching(/^bestmove/));
    expect(engine.searches).toBe(searchesBefore + 1);

    // Pressed again: a new download, its progress counted from zero, the old error gone.
    host!.script = { ...host!.script, progress: [...UNKNOWN_SIZE], holdDownload: true };
    delete host!.script.downloadFails;
    fireEvent.click(button);
    await waitFor(() => expect(button.textContent).toBe('Téléchargement...'));
    expect(button.parentElement?.querySelector('[role="alert"]')).toBeNull();
    expect(host?.calls.filter((c) => c.name === 'update_download')).toHaveLength(2);
    host!.release();
    await waitFor(() => expect(host?.calls.at(-1)?.name).toBe('process_restart'));
  });

  it('a download silent for 30 s ends in the banner’s error, and the button works again', async () => {
    const { mod, host } = await loadBanner({
      check: OFFER,
      progress: KNOWN_SIZE.slice(0, 2),
      noFinal: true,
    });
    const { findByRole, findByText, queryByRole } = render(<mod.UpdateBanner />);
    const button = (await findByRole('button', {
      name: 'Installer et redémarrer',
    })) as HTMLButtonElement;
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    try {
      fireEvent.click(button);
      await vi.advanceTimersByTimeAsync(100); // the two messages arrive, then nothing more
      expect(button.textContent).toBe('50\u00a0%');
      await vi.advanceTimersByTimeAsync(29_800);
      expect(queryByRole('alert')).toBeNull();
      await vi.advanceTimersByTimeAsync(200);
    } finally {
      vi.useRealTimers();
    }
    await findByText(
      'Mise à jour impossible : Téléchargement interrompu : rien reçu depuis 30 secondes. ' +
        'Vérifie ta connexion puis réessaie.',
    );
    expect(button.disabled).toBe(false);
    expect(button.textContent).toBe('Installer et redémarrer');
    expect(host?.listening()).toEqual([]);
    expect(host?.calls.map((c) => c.name)).not.toContain('engine_stop');
  });

  it('words a failure that is not an error object with its text', async () => {
    const { mod } = await loadBanner();
    expect(mod.failureText(new Error('Installation impossible : disque plein'))).toBe(
      'Mise à jour impossible : Installation impossible : disque plein',
    );
    expect(mod.failureText('refusé')).toBe('Mise à jour impossible : refusé');
  });

  it('checks again each time it is shown and ignores an answer that comes too late', async () => {
    const error = vi.spyOn(console, 'error');
    const { mod, host } = await loadBanner({ check: OFFER });
    const first = render(<mod.UpdateBanner />);
    first.unmount(); // left before the answer
    await new Promise((r) => setTimeout(r, 20));
    const second = render(<mod.UpdateBanner />);
    await second.findByText('Mise à jour 0.6.0 disponible');
    expect(host?.calls.filter((c) => c.name === 'update_check')).toHaveLength(2);
    expect(error).not.toHaveBeenCalled();
  });
});
