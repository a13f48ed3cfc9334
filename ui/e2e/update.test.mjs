// The update banner in desktop mode, in Chromium: a stand-in host with the bridge's page-side
// interface (invoke, and listen with {index, message} items then a final marker) offers a
// release, sends download progress and records the commands it gets.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { deadAddress, launchBrowser, newContext, serveDist } from './support.mjs';

const WAIT = { timeout: 30_000 };

let site;
let browser;
let offline;
before(async () => {
  site = await serveDist();
  browser = await launchBrowser();
  offline = await deadAddress();
});
after(async () => {
  await browser?.close();
  await site?.close();
});

/** The stand-in host. `failDownload`: the download's error text, if it is to fail. */
function updateHost({ settings, failDownload, goOn }) {
  const calls = [];
  window.__goOn = goOn ?? false;
  window.__hostCalls = calls;
  const listeners = new Map();
  const later = (ms) => new Promise((r) => setTimeout(r, ms));
  // Sends the messages; at a "hold" entry it waits until the test sets window.__goOn.
  const send = async (channel, messages) => {
    let index = 0;
    for (const message of messages) {
      if (message === 'hold') {
        while (!window.__goOn) await later(20);
        continue;
      }
      await later(20);
      listeners.get(channel)?.({ index: ++index, message });
    }
    listeners.get(channel)?.({ index: ++index, final: true });
  };
  const invoke = async (name, args = {}) => {
    calls.push([name, args]);
    switch (name) {
      case 'store_read':
        return args.key === 'pawnforge_settings_v1' ? settings : null;
      case 'store_write':
      case 'engine_stop':
      case 'update_install':
        return null;
      case 'update_check':
        return {
          handle: 1,
          version: '0.6.0',
          body: 'Nouveautés :\n- revue de partie plus rapide\n- nouveaux sons',
          date: '2026-01-01T00:00:00Z',
          currentVersion: '0.5.1',
        };
      case 'update_download':
        await send(args.channel, [
          { event: 'Started', data: { contentLength: 4000 } },
          { event: 'Progress', data: { chunkLength: 1000 } },
          { event: 'Progress', data: { chunkLength: 1000 } },
          'hold',
          { event: 'Progress', data: { chunkLength: 2000 } },
          { event: 'Finished' },
        ]);
        if (failDownload) throw new Error(failDownload);
        return 2;
      case 'process_restart':
        return new Promise(() => {});
      default:
        throw new Error(`Commande inconnue : ${name}`);
    }
  };
  const listen = (channel, onItem) => {
    listeners.set(channel, onItem);
    return () => listeners.delete(channel);
  };
  Object.defineProperty(window, '__PAWNFORGE_HOST__', {
    value: Object.freeze({ invoke, listen }),
  });
}

async function openHome(t, options = {}) {
  const context = await newContext(browser);
  t.after(() => context.close());
  const settings = JSON.stringify({ name: 'Hôte', serverUrl: offline });
  await context.addInitScript(updateHost, { settings, ...options });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  t.after(() => assert.deepEqual(errors, []));
  await page.goto(site.url);
  await page.getByText('Bonjour Hôte, on joue ?').waitFor(WAIT);
  return page;
}

const commandNames = (page) => page.evaluate(() => window.__hostCalls.map(([name]) => name));

describe('update banner', () => {
  it('offers the release at the top of home, shows the download and restarts', async (t) => {
    const page = await openHome(t);
    const banner = page.getByTestId('update-banner');
    await banner.getByText('Mise à jour 0.6.0 disponible').waitFor(WAIT);
    await banner.getByText('- nouveaux sons').waitFor(WAIT);
    if (process.env.PF_SCREENSHOTS) {
      await page.screenshot({ path: `${process.env.PF_SCREENSHOTS}/update-offer.png` });
    }
    const button = banner.getByRole('button');
    await button.click();
    await banner.getByRole('button', { name: /^50\s%$/ }).waitFor(WAIT);
    assert.equal(await button.isDisabled(), true);
    if (process.env.PF_SCREENSHOTS) {
      await page.screenshot({ path: `${process.env.PF_SCREENSHOTS}/update-progress.png` });
    }
    await page.evaluate(() => (window.__goOn = true));
    await banner.getByRole('button', { name: /^100\s%$/ }).waitFor(WAIT);
    await page.waitForFunction(() =>
      window.__hostCalls.some(([name]) => name === 'process_restart'),
    );
    const updates = (await commandNames(page)).filter((n) => !n.startsWith('store_'));
    assert.deepEqual(updates, [
      'update_check',
      'update_download',
      'engine_stop',
      'update_install',
      'process_restart',
    ]);
  });

  it('shows a failed download, lets the player try again, and checks again on return', async (t) => {
    const page = await openHome(t, {
      goOn: true,
      failDownload: 'Signature refusée : faite avec une autre clé que celle du projet',
    });
    const banner = page.getByTestId('update-banner');
    await banner.getByRole('button', { name: 'Installer et redémarrer' }).click();
    await banner
      .getByText(
        'Mise à jour impossible : Signature refusée : faite avec une autre clé que celle du projet',
      )
      .waitFor(WAIT);
    if (process.env.PF_SCREENSHOTS) {
      await page.screenshot({ path: `${process.env.PF_SCREENSHOTS}/update-failed.png` });
    }
    const again = banner.getByRole('button', { name: 'Installer et redémarrer' });
    assert.equal(await again.isDisabled(), false);
    assert.equal((await commandNames(page)).includes('engine_stop'), false);

    await page.locator('button[title="Paramètres"]').click();
    await page.getByTestId('home-screen').waitFor({ ...WAIT, state: 'detached' });
    assert.equal(await page.getByTestId('update-banner').count(), 0);
    await page.locator('button[title="PawnForge"]').click();
    await page.getByTestId('update-banner').waitFor(WAIT);
    const checks = (await commandNames(page)).filter((n) => n === 'update_check');
    assert.equal(checks.length, 2);
  });
});
