// The guard that keeps browser tests on this machine: which addresses count as loopback, and a
// page's request elsewhere being blocked and recorded (which fails the file that made it).
import { strict as assert } from 'node:assert';
import { lookup } from 'node:dns/promises';
import { hostname } from 'node:os';
import { after, test } from 'node:test';
import { chromium } from 'playwright-core';
import { blockedRequests, isLoopbackUrl, offMachine } from './loopback.mjs';
import { CHROMIUM, CHROMIUM_FLAGS, launchBrowser, newContext, serveDist } from './support.mjs';

test('loopback addresses and the rest', () => {
  const cases = [
    ['http://127.0.0.1:4100/api/health', true],
    ['http://127.8.9.10/', true],
    ['ws://localhost:4100/ws', true],
    ['http://[::1]:9/', true],
    ['pawnforge://app/index.html', true],
    ['data:text/plain,x', true],
    ['blob:http://127.0.0.1:5/0d1e', true],
    ['about:blank', true],
    ['https://server.pawnforge.app/api/health', false],
    ['http://192.0.2.1/', false],
    ['http://127.0.0.1.example.com/', false],
    ['http://localhost.example.com/', false],
    ['wss://10.0.0.2/ws', false],
    ['not a url', false],
  ];
  for (const [url, local] of cases) assert.equal(isLoopbackUrl(url), local, url);
  assert.deepEqual(offMachine(['http://127.0.0.1/', 'http://192.0.2.1/a', 'http://192.0.2.1/a']), [
    'http://192.0.2.1/a',
  ]);
});

test('a page request off the machine is blocked and recorded', async () => {
  const site = await serveDist();
  const browser = await launchBrowser();
  after(async () => {
    await browser.close();
    await site.close();
  });
  const page = await (await newContext(browser)).newPage();
  await page.goto(site.url);
  const probe = 'http://192.0.2.1/pawnforge-guard-probe';
  const outcome = await page.evaluate(
    (url) =>
      fetch(url).then(
        () => 'answered',
        () => 'failed',
      ),
    probe,
  );
  assert.equal(outcome, 'failed');
  assert.deepEqual(blockedRequests, [probe]);
  // Taken back so that this file, which made the request on purpose, still passes.
  blockedRequests.length = 0;
});

test('the test browser resolves no name, not even one the system maps to loopback', async (t) => {
  // The machine's own name resolves to loopback through the hosts file: a browser that used the
  // system resolver would load the page. The request guard is left out on purpose here (it
  // stops requests before any lookup), so only the launch flags are tried.
  const name = hostname();
  const found = await lookup(name, { family: 4 }).catch(() => null);
  if (!found || !found.address.startsWith('127.')) {
    t.skip(`${name} does not resolve to loopback here`);
    return;
  }
  const site = await serveDist();
  const browser = await chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: CHROMIUM_FLAGS,
  });
  after(async () => {
    await browser.close();
    await site.close();
  });
  const page = await browser.newPage();
  const port = new URL(site.url).port;
  await assert.rejects(page.goto(`http://${name}:${port}/`), /ERR_NAME_NOT_RESOLVED/);
  // Loopback by number still works.
  const reply = await (await browser.newPage()).goto(site.url);
  assert.equal(reply?.status(), 200);
});
