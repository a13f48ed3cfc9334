import { afterEach, describe, expect, it, vi } from 'vitest';
import { localOrServer } from './localFirst';

afterEach(() => vi.restoreAllMocks());

const ok = (value: string) => vi.fn(() => Promise.resolve(value));
const fail = (message: string) => vi.fn(() => Promise.reject(new Error(message)));

describe('localOrServer', () => {
  it('runs only the local action in the desktop when it succeeds', async () => {
    const local = ok('local');
    const server = ok('server');
    await expect(localOrServer(local, server, true)).resolves.toBe('local');
    expect(server).not.toHaveBeenCalled();
  });

  it('logs the local failure and answers from the server', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const server = ok('server');
    await expect(localOrServer(fail('Stockfish introuvable'), server, true)).resolves.toBe(
      'server',
    );
    expect(warn).toHaveBeenCalledWith('Stockfish local indisponible', expect.any(Error));
    expect(String(warn.mock.calls[0][1])).toContain('Stockfish introuvable');
  });

  it('hands the server’s failure to the caller', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    await expect(
      localOrServer(fail('local'), fail('Erreur moteur Stockfish (502)'), true),
    ).rejects.toThrow('Erreur moteur Stockfish (502)');
  });

  it('passes on a local failure once its caller gave up, without the server', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const server = ok('server');
    const controller = new AbortController();
    controller.abort();
    await expect(
      localOrServer(fail('Analyse remplacée'), server, true, controller.signal),
    ).rejects.toThrow('Analyse remplacée');
    expect(server).not.toHaveBeenCalled();
    expect(warn).not.toHaveBeenCalled();
    // Still wanted: the server answers as usual.
    await expect(
      localOrServer(fail('local'), server, true, new AbortController().signal),
    ).resolves.toBe('server');
  });

  it('never tries the local engine in web mode', async () => {
    const local = ok('local');
    await expect(localOrServer(local, ok('server'), false)).resolves.toBe('server');
    expect(local).not.toHaveBeenCalled();
  });
});
