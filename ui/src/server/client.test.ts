import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { resetStoreForTests, readValue, writeValue } from '../platform/store';
import {
  APP_VERSION,
  getClientId,
  PUBLIC_SERVER_URL,
  resetClientIdForTests,
  resolveServerUrl,
  serverFetch,
  trimBase,
  webSocketUrl,
} from './client';
import { startLocalServer } from './testing/localTestServer';

beforeEach(() => {
  localStorage.clear();
  resetStoreForTests();
  resetClientIdForTests();
});

describe('resolveServerUrl', () => {
  it.each([
    // Web mode: the server that served the page, whatever its port or the proxy in front.
    ['https:', 'chess.example.org', '', false, 'https://chess.example.org'],
    ['http:', 'chess.example.org', ':8080', false, 'http://chess.example.org:8080'],
    ['http:', '127.0.0.1', ':4177', false, 'http://127.0.0.1:4177'],
    ['http:', 'localhost', ':4100', false, 'http://localhost:4100'],
    ['file:', '', '', false, 'http://127.0.0.1:4100'],
    // Desktop mode.
    ['http:', '192.168.1.20', '', true, 'http://192.168.1.20:4100'],
    ['pawnforge:', 'app', '', true, PUBLIC_SERVER_URL],
    ['http:', 'localhost', ':4101', true, PUBLIC_SERVER_URL],
  ])('%s//%s%s (desktop %s) → %s', (protocol, hostname, port, desktop, expected) => {
    expect(resolveServerUrl({ protocol, hostname, host: hostname + port }, desktop)).toBe(expected);
  });

  it('a typed address still wins over the page', async () => {
    const { effectiveServerUrl } = await import('./client');
    expect(effectiveServerUrl('http://10.0.0.2:4100')).toBe('http://10.0.0.2:4100');
    expect(effectiveServerUrl(null)).toBe(resolveServerUrl());
  });

  it('gives the desktop program an HTTPS address without a port', () => {
    expect(PUBLIC_SERVER_URL).toMatch(/^https:\/\/[^/:]+$/);
  });
});

describe('addresses', () => {
  it.each([
    ['https://chess.example.org:4100', 'wss://chess.example.org:4100/ws'],
    ['https://chess.example.org/', 'wss://chess.example.org/ws'],
    ['http://127.0.0.1:4100/', 'ws://127.0.0.1:4100/ws'],
    ['chess.example.org', 'chess.example.org/ws'],
  ])('webSocketUrl(%s) = %s', (base, expected) => {
    expect(webSocketUrl(base)).toBe(expected);
  });

  it('trimBase removes exactly one trailing slash', () => {
    expect(trimBase('http://a:4100/')).toBe('http://a:4100');
    expect(trimBase('http://a:4100//')).toBe('http://a:4100/');
    expect(trimBase('http://a:4100')).toBe('http://a:4100');
  });
});

describe('client id', () => {
  it('is made once, stored, and read back by a later start', () => {
    const id = getClientId();
    expect(id).toMatch(/^[0-9a-f]{24}$/);
    expect(getClientId()).toBe(id);
    expect(readValue('pawnforge_client_v1')).toBe(id);
    resetClientIdForTests();
    expect(getClientId()).toBe(id);
  });

  it('replaces a damaged stored id', () => {
    writeValue('pawnforge_client_v1', 42);
    expect(getClientId()).toMatch(/^[0-9a-f]{24}$/);
  });
});

describe('serverFetch', () => {
  let server: Awaited<ReturnType<typeof startLocalServer>>;
  afterEach(() => server.close());

  it('sends the identification headers, which win over the caller’s', async () => {
    server = await startLocalServer(() => ({ body: '{}' }));
    await serverFetch(`${server.base}/api/x`, {
      method: 'POST',
      headers: { 'X-PF-Version': '9.9', 'X-Other': 'kept', 'Content-Type': 'application/json' },
      body: '{"a":1}',
    });
    const [seen] = server.seen;
    expect(seen.method).toBe('POST');
    expect(seen.body).toBe('{"a":1}');
    expect(seen.headers['x-pf-client']).toBe(getClientId());
    expect(seen.headers['x-pf-version']).toBe(APP_VERSION);
    expect(seen.headers['x-other']).toBe('kept');
  });
});
