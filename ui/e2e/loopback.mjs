// Tests may talk to this machine only. These helpers tell loopback addresses from the rest, for
// the browser tests (every request of a page) and the desktop tests (the host's request log).

const LOCAL_SCHEMES = new Set(['about:', 'blob:', 'data:', 'pawnforge:']);

/** True for addresses that cannot leave the machine. */
export function isLoopbackUrl(text) {
  let url;
  try {
    url = new URL(text);
  } catch {
    return false;
  }
  if (LOCAL_SCHEMES.has(url.protocol)) return true;
  const host = url.hostname.replace(/^\[|\]$/g, '');
  return host === 'localhost' || host === '::1' || /^127(\.\d{1,3}){3}$/.test(host);
}

/** The distinct addresses of `urls` that would leave the machine. */
export function offMachine(urls) {
  return [...new Set(urls.filter((u) => u && !isLoopbackUrl(u)))];
}

/** Fails with the offending addresses, if any. */
export function assertLoopbackOnly(urls, what = 'the page') {
  const bad = offMachine(urls);
  if (bad.length > 0) {
    throw new Error(`${what} tried to reach addresses off this machine: ${bad.join(', ')}`);
  }
}

/** Requests that pages of guarded browsers tried off this machine; each was blocked. */
export const blockedRequests = [];

async function guardContext(context) {
  const outside = (url) => !isLoopbackUrl(url.href);
  await context.route(outside, (route) => {
    blockedRequests.push(route.request().url());
    return route.abort('blockedbyclient');
  });
  await context.routeWebSocket(outside, (socket) => {
    blockedRequests.push(socket.url());
    return socket.close();
  });
}

/**
 * Every context of `browser` (also those `newPage` makes) blocks and records requests that
 * would leave the machine, so a forgotten address fails a test even outside a network sandbox.
 */
export function guardBrowser(browser) {
  const newContext = browser.newContext.bind(browser);
  browser.newContext = async (options) => {
    const context = await newContext(options);
    await guardContext(context);
    return context;
  };
  return browser;
}
