// The one gateway to the companion server: its address, this installation's identity, requests.
import { isDesktop } from '../platform/bridge';
import { readValue, writeValue } from '../platform/store';

export const APP_VERSION = '0.5.1';

export const SERVER_PORT = 4100;
const CLIENT_KEY = 'pawnforge_client_v1';
/** Host name of the desktop window's own origin (pawnforge://app/…). */
export const DESKTOP_HOST_NAME = 'app';
const LOOPBACK_NAMES = new Set(['localhost', '127.0.0.1']);

/** Public companion server used by the desktop program; set at build time. */
export const PUBLIC_SERVER_URL: string =
  (import.meta.env.VITE_PUBLIC_SERVER_URL as string | undefined) || 'https://server.pawnforge.app';

interface PageLocation {
  protocol: string;
  hostname: string;
  /** Host name and port, as in the address bar. */
  host?: string;
}

function pageLocation(): PageLocation | null {
  return typeof location === 'undefined' ? null : location;
}

/**
 * The automatic server address, when the settings give none. In web mode the companion server
 * is the one that served the page (whatever its port, or a proxy in front of it).
 */
export function resolveServerUrl(
  page: PageLocation | null = pageLocation(),
  desktop: boolean = isDesktop,
): string {
  const web = page?.protocol === 'http:' || page?.protocol === 'https:';
  if (!desktop && web && page.host) return `${page.protocol}//${page.host}`;
  const host = page?.hostname ?? '';
  if (host !== '' && !LOOPBACK_NAMES.has(host) && host !== DESKTOP_HOST_NAME) {
    const scheme = page?.protocol === 'https:' ? 'https:' : 'http:';
    return `${scheme}//${host}:${SERVER_PORT}`;
  }
  if (desktop) return PUBLIC_SERVER_URL;
  return `http://127.0.0.1:${SERVER_PORT}`;
}

/** Removes one trailing "/". */
export function trimBase(base: string): string {
  return base.endsWith('/') ? base.slice(0, -1) : base;
}

export function webSocketUrl(base: string): string {
  const trimmed = trimBase(base);
  if (trimmed.startsWith('https://')) return `wss://${trimmed.slice(8)}/ws`;
  if (trimmed.startsWith('http://')) return `ws://${trimmed.slice(7)}/ws`;
  return `${trimmed}/ws`;
}

let clientId: string | null = null;
const CLIENT_ID_FORM = /^[0-9a-f]{24}$/;

/** 24 lowercase hex digits, made once per data store. */
export function getClientId(): string {
  if (clientId) return clientId;
  const stored = readValue<unknown>(CLIENT_KEY);
  // A damaged stored id would be refused by the server: replace it.
  if (typeof stored === 'string' && CLIENT_ID_FORM.test(stored)) {
    clientId = stored;
    return stored;
  }
  const bytes = crypto.getRandomValues(new Uint8Array(12));
  const id = Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
  writeValue(CLIENT_KEY, id);
  clientId = id;
  return id;
}

/** Tests only: forget the id held in memory. */
export function resetClientIdForTests(): void {
  clientId = null;
}

export function identificationHeaders(): Record<string, string> {
  return { 'X-PF-Client': getClientId(), 'X-PF-Version': APP_VERSION };
}

/** Scheme, host and port of an address, or the text itself when it is not one. */
export function addressOf(url: string): string {
  try {
    return new URL(url).origin;
  } catch {
    return url;
  }
}

/** What the user reads when a request never reached the companion server. */
export function serverUnreachable(url: string): string {
  return `Serveur injoignable (${addressOf(url)}). Vérifie qu’il est lancé et son adresse dans les paramètres.`;
}

/**
 * `fetch` whose transport failures (refused, name not found, malformed address…) fail with
 * `message(url)` instead of the browser's own English text. A cancelled request still fails as
 * an abort, which callers recognise.
 */
export async function fetchOrExplain(
  url: string,
  init: RequestInit,
  message: (url: string) => string,
): Promise<Response> {
  try {
    return await fetch(url, init);
  } catch (error) {
    if (init.signal?.aborted || (error instanceof Error && error.name === 'AbortError'))
      throw error;
    throw new Error(message(url), { cause: error });
  }
}

/** `fetch` with the identification headers, which win over the caller's of the same name. */
export function serverFetch(url: string, init: RequestInit = {}): Promise<Response> {
  const headers = new Headers(init.headers);
  for (const [name, value] of Object.entries(identificationHeaders())) headers.set(name, value);
  return fetchOrExplain(url, { ...init, headers }, serverUnreachable);
}

/** The address to use: the settings' `serverUrl` when set, else the automatic one. */
export function effectiveServerUrl(serverUrl: string | null | undefined): string {
  return serverUrl ? serverUrl : resolveServerUrl();
}
