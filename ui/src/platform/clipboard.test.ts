import { afterEach, describe, expect, it, vi } from 'vitest';
import { copyToClipboard } from './clipboard';

function setSecure(secure: boolean, writeText?: (t: string) => Promise<void>) {
  Object.defineProperty(window, 'isSecureContext', { value: secure, configurable: true });
  Object.defineProperty(navigator, 'clipboard', {
    value: writeText ? { writeText } : undefined,
    configurable: true,
  });
}

describe('copyToClipboard', () => {
  afterEach(() => {
    vi.restoreAllMocks();
    document.body.innerHTML = '';
  });

  it('uses the clipboard interface on a secure page', async () => {
    const writeText = vi.fn(async () => {});
    setSecure(true, writeText);
    const exec = vi.fn(() => true);
    document.execCommand = exec;
    expect(await copyToClipboard('PF-4821')).toBe(true);
    expect(writeText).toHaveBeenCalledWith('PF-4821');
    expect(exec).not.toHaveBeenCalled();
  });

  type Case = [string, boolean, ((t: string) => Promise<void>) | undefined, () => boolean, boolean];
  it.each<Case>([
    [
      'refused clipboard, copy command works',
      true,
      async () => Promise.reject(new Error('denied')),
      () => true,
      true,
    ],
    ['insecure page, copy command works', false, undefined, () => true, true],
    ['insecure page, copy command refuses', false, undefined, () => false, false],
    [
      'copy command throws',
      false,
      undefined,
      () => {
        throw new Error('nope');
      },
      false,
    ],
  ])('%s', async (_name, secure, writeText, exec, expected) => {
    setSecure(secure, writeText);
    let selected = '';
    document.execCommand = vi.fn(() => {
      const area = document.querySelector('textarea');
      selected = area?.value ?? '';
      expect(area?.readOnly).toBe(true);
      expect(area?.style.position).toBe('fixed');
      return exec();
    });
    expect(await copyToClipboard('https://x/?room=PF-1')).toBe(expected);
    expect(selected).toBe('https://x/?room=PF-1');
    // The off-screen area never stays behind.
    expect(document.querySelector('textarea')).toBeNull();
  });
});
