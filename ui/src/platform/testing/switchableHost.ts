// Test support: the bridge module as the page sees it, with a host a test can switch on and
// answer for. Mock the bridge with `bridgeModule` (see the request tests in app/) and set
// `host.desktop` and `host.invoke`; the defaults are web mode and a host that fails.
export const host = {
  desktop: false,
  invoke: (_name: string, _args: Record<string, unknown>): Promise<unknown> =>
    Promise.reject(new Error('pas d’hôte')),
};

export const bridgeModule = {
  get isDesktop() {
    return host.desktop;
  },
  invoke: (name: string, args: Record<string, unknown>) => host.invoke(name, args),
};
