import { afterEach, describe, expect, it } from 'vitest';
import { checkHealth, HealthPoller } from './health';
import { startLocalServer, type Answer, type LocalServer } from './testing/localTestServer';

const servers: LocalServer[] = [];
afterEach(async () => {
  await Promise.all(servers.splice(0).map((s) => s.close()));
});

async function serve(answer: () => Answer) {
  const server = await startLocalServer(answer);
  servers.push(server);
  return server;
}

describe('checkHealth', () => {
  it.each([
    [{ body: '{"ok":true}' }, true],
    [{ body: '{}' }, true],
    [{ body: '[]' }, false],
    [{ body: 'null' }, false],
    [{ body: 'pas du JSON' }, false],
    [{ status: 503, body: '{"ok":false}' }, false],
    [{ body: '{"status":"ok","engines":2}' }, true],
    [{ status: 503, body: '{"status":"degraded","engines":0}' }, true],
    [{ status: 503, body: 'Service Unavailable' }, false],
    [{ status: 500, body: '{"status":"degraded"}' }, false],
  ])('%j → %s', async (answer, online) => {
    const server = await serve(() => answer);
    expect(await checkHealth(`${server.base}/`)).toBe(online);
    expect(server.seen[0].url).toBe('/api/health');
  });

  it('is false when nothing listens', async () => {
    const server = await serve(() => ({ body: '{}' }));
    await server.close();
    servers.length = 0;
    expect(await checkHealth(server.base)).toBe(false);
  });
});

function deferred() {
  let resolve!: (v: boolean) => void;
  const promise = new Promise<boolean>((r) => (resolve = r));
  return { promise, resolve };
}

describe('HealthPoller', () => {
  it('follows the server going up and down, checking at once and then on every tick', async () => {
    let answer: Answer = { body: '{}' };
    const server = await serve(() => answer);
    const states: boolean[] = [];
    const poller = new HealthPoller((online) => states.push(online), checkHealth, 30);
    poller.setBase(server.base);
    await expect.poll(() => states[0]).toBe(true);
    answer = { status: 500, body: '{}' };
    await expect.poll(() => states.at(-1)).toBe(false);
    answer = { body: '{"status":"ok"}' };
    await expect.poll(() => states.at(-1)).toBe(true);
    poller.stop();
    // A request already on its way may still land; after that, no new ones.
    await new Promise((r) => setTimeout(r, 100));
    const seen = server.seen.length;
    await new Promise((r) => setTimeout(r, 150));
    expect(server.seen.length).toBe(seen);
  });

  it('restarts on a new address and ignores answers for the old one', async () => {
    const pending = new Map<string, ReturnType<typeof deferred>>();
    const states: boolean[] = [];
    const poller = new HealthPoller(
      (online) => states.push(online),
      (base) => {
        const d = deferred();
        pending.set(base, d);
        return d.promise;
      },
      60_000,
    );
    poller.setBase('http://old');
    poller.setBase('http://old'); // same address: no new check
    expect([...pending.keys()]).toEqual(['http://old']);
    poller.setBase('http://new');
    pending.get('http://old')!.resolve(true);
    pending.get('http://new')!.resolve(false);
    await new Promise((r) => setTimeout(r, 0));
    expect(states).toEqual([false]);
    poller.stop();
  });

  it('drops an answer older than one applied, and every answer once stopped', async () => {
    const answers: ReturnType<typeof deferred>[] = [];
    const states: boolean[] = [];
    const poller = new HealthPoller(
      (online) => states.push(online),
      () => {
        const d = deferred();
        answers.push(d);
        return d.promise;
      },
      20,
    );
    poller.setBase('http://slow');
    await expect.poll(() => answers.length).toBeGreaterThanOrEqual(3);
    answers[1].resolve(true);
    await new Promise((r) => setTimeout(r, 0));
    answers[0].resolve(false);
    await new Promise((r) => setTimeout(r, 0));
    expect(states).toEqual([true]);
    poller.stop();
    answers[2].resolve(false);
    await new Promise((r) => setTimeout(r, 0));
    expect(states).toEqual([true]);
  });
});
