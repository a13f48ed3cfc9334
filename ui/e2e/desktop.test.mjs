// Desktop mode in Chromium: the page finds a host bridge, reads its documents through it before
// the first render and writes every change back. The bridge is a stand-in with the host's
// page-side interface (invoke(name, args) → promise, failures as Error texts).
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

/**
 * Installs the stand-in host with these stored documents (key → JSON text). Like the host, it
 * hands the start-up documents over in one call and merges saved-game records into the stored
 * list itself (new records first, newest first, capped).
 */
function fakeHost(documents) {
  const files = new Map(Object.entries(documents));
  const calls = [];
  window.__hostCalls = calls;
  window.__hostFiles = files;
  const stored = (key) => {
    try {
      const list = JSON.parse(files.get(key) ?? '[]');
      return Array.isArray(list) ? list : [];
    } catch {
      return [];
    }
  };
  const time = (r) => (typeof r?.timestamp === 'number' && isFinite(r.timestamp) ? r.timestamp : 0);
  const invoke = async (name, args = {}) => {
    calls.push([name, args.key ?? null, args]);
    switch (name) {
      case 'store_read':
        return files.get(args.key) ?? null;
      case 'store_read_many':
        // As the host answers: each document's text, parsed by the page when first asked for.
        return args.keys.map((key) => (files.has(key) ? { text: files.get(key) } : null));
      case 'store_write':
        files.set(args.key, args.contents);
        return null;
      case 'store_upsert_records': {
        const records = JSON.parse(args.records);
        const ids = new Set(records.map((r) => r.id));
        const list = records.concat(stored(args.key).filter((r) => !ids.has(r?.id)));
        list.sort((a, b) => time(b) - time(a));
        files.set(args.key, JSON.stringify(list.slice(0, args.cap)));
        return null;
      }
      case 'store_delete_records':
        files.set(args.key, JSON.stringify(stored(args.key).filter((r) => r?.id !== args.id)));
        return null;
      default:
        throw new Error('Moteur Stockfish introuvable');
    }
  };
  Object.defineProperty(window, '__PAWNFORGE_HOST__', { value: Object.freeze({ invoke }) });
}

const running = {
  id: 'bot_1700000000000_ab12',
  timestamp: 1_700_000_000_000,
  playedAt: '14/11/2023 23:13:20',
  mode: 'bot',
  whiteName: 'Bot Agressif / Attaque Roi (1800)',
  blackName: 'Hôte',
  resultLabel: 'En cours',
  playerColor: 'black',
  inProgress: true,
  bot: { elo: 1800, playstyle: 'aggressive' },
  pgn: '1. e4 c5 2. Nf3 *',
};
const imported = {
  id: 'import_1600000000000',
  timestamp: 1_600_000_000_000,
  playedAt: '13/09/2020 14:26:40',
  mode: 'imported',
  whiteName: 'Anand',
  blackName: 'Kasparov',
  resultLabel: '1/2-1/2',
  pgn: '[White "Anand"]\n[Black "Kasparov"]\n\n1. d4 d5 *',
};

const finished = {
  id: 'bot_1650000000000_cd34',
  timestamp: 1_650_000_000_000,
  playedAt: '15/04/2022 07:20:00',
  mode: 'bot',
  whiteName: 'Hôte',
  blackName: 'Bot Équilibré (Humain) (1400)',
  resultLabel: 'Victoire',
  playerResult: 'win',
  playerColor: 'white',
  pgn: '1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0',
};

async function openDesktop(t, games = [running, imported]) {
  const context = await newContext(browser);
  t.after(() => context.close());
  await context.addInitScript(fakeHost, {
    pawnforge_settings_v1: JSON.stringify({ name: 'Hôte', serverUrl: offline }),
    pawnforge_saved_games_v1: JSON.stringify(games),
  });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  t.after(() => assert.deepEqual(errors, []));
  await page.goto(site.url);
  await page.getByText('Bonjour Hôte, on joue ?').waitFor(WAIT);
  return page;
}

describe('desktop mode', () => {
  it('reads the small documents before the first render, then the library', async (t) => {
    const page = await openDesktop(t);
    const inProgress = page.getByTestId('game-in-progress');
    await inProgress.getByText('Reprendre').waitFor(WAIT);
    const reads = await page.evaluate(() =>
      window.__hostCalls.filter(([n]) => n.startsWith('store_read')),
    );
    assert.deepEqual(
      reads.map(([name, key, args]) => [name, args.keys ?? key]),
      [
        [
          'store_read_many',
          [
            'pawnforge_settings_v1',
            'pawnforge_last_scan_v1',
            'pawnforge_client_v1',
            'pawnforge_library_reviews_v1',
            'pawnforge_last_library_scan_v1',
          ],
        ],
        ['store_read', 'pawnforge_saved_games_v1'],
      ],
    );
    await page.getByTestId('recent-games').getByText('Anand').waitFor(WAIT);
    assert.equal(await page.getByTestId('recent-games').getByText('Bot Agressif').count(), 0);
    await page.getByText('Tout voir (2)').waitFor(WAIT);
  });

  it('writes a settings change back through the host at once', async (t) => {
    const page = await openDesktop(t);
    await page.locator('button[title="Couper les sons"]').click();
    await page.locator('button[title="Activer les sons"]').waitFor(WAIT);
    await page.waitForFunction(
      () => window.__hostCalls.some(([n]) => n === 'store_write'),
      null,
      WAIT,
    );
    const stored = await page.evaluate(() =>
      JSON.parse(window.__hostFiles.get('pawnforge_settings_v1')),
    );
    assert.equal(stored.muted, true);
    assert.equal(stored.name, 'Hôte');
  });

  it('deletes a saved game by sending only its id, and the host keeps a whole list', async (t) => {
    const page = await openDesktop(t);
    await page.getByText('Tout voir (2)').click();
    await page.getByText('Anand').waitFor(WAIT);
    await page
      .locator('div', { has: page.getByText('Anand') })
      .getByRole('button', { name: 'Supprimer cette partie' })
      .last()
      .click();
    await page
      .getByRole('alertdialog', { name: 'Supprimer cette partie ?' })
      .getByRole('button', { name: 'Supprimer' })
      .click();
    await page.getByText('Anand').waitFor({ state: 'detached', ...WAIT });
    await page.waitForFunction(
      () => window.__hostCalls.some(([n]) => n === 'store_delete_records'),
      null,
      WAIT,
    );
    const { call, list } = await page.evaluate(() => ({
      call: window.__hostCalls.find(([n]) => n === 'store_delete_records')[2],
      list: JSON.parse(window.__hostFiles.get('pawnforge_saved_games_v1')),
    }));
    assert.deepEqual(call, { key: 'pawnforge_saved_games_v1', id: 'import_1600000000000' });
    assert.deepEqual(
      list.map((g) => g.id),
      ['bot_1700000000000_ab12'],
    );
    const writes = await page.evaluate(() =>
      window.__hostCalls.filter(([n, key]) => n === 'store_write' && key.includes('saved_games')),
    );
    assert.deepEqual(writes, []);
  });

  it('resumes the unfinished game on the bot screen from the player side', async (t) => {
    const page = await openDesktop(t);
    await page.getByTestId('game-in-progress').getByText('Reprendre').click();
    await page.getByTestId('board-screen-bot_match').waitFor(WAIT);
    await page.locator('.cg-wrap.orientation-black').waitFor(WAIT);
    const rows = await page
      .getByTestId('move-list')
      .locator('> div')
      .evaluateAll((els) =>
        els.map((e) =>
          [...e.children]
            .map((c) => c.textContent)
            .join(' ')
            .trim(),
        ),
      );
    assert.deepEqual(rows, ['1. e4 c5', '2. Cf3']);
    await page
      .getByTestId('player-bar-white')
      .getByText('Bot Agressif / Attaque Roi')
      .waitFor(WAIT);
    await page.getByTestId('player-bar-white').getByText('1800 Elo').waitFor(WAIT);
    await page.getByTestId('player-bar-black').getByText('Hôte').waitFor(WAIT);
    // Back home, the same game is still the one in progress.
    await page.locator('header button[title="Jouer"]').click();
    await page.getByTestId('game-in-progress').getByText('Reprendre').waitFor(WAIT);
  });

  it('opens a library game in the analysis board from the library screen', async (t) => {
    const page = await openDesktop(t);
    await page.locator('header button[title="Mes parties"]').click();
    await page.getByText('Mes parties (2)').waitFor(WAIT);
    await page
      .getByText('Anand')
      .locator('xpath=ancestor::div[contains(@class,"rounded-xl")][1]')
      .getByText('Analyser')
      .click();
    await page.getByTestId('board-screen-analysis').waitFor(WAIT);
    // The game's own players, before and after the review.
    await page.getByTestId('player-bar-white').getByText('Anand').waitFor(WAIT);
    // No engine and no server here: the review fails with a message, the game stays readable.
    await page.getByText(/^Bilan impossible : /).waitFor(WAIT);
    await page.locator('button[title="Fin"]').click();
    await page.getByRole('tab', { name: 'Coups' }).click();
    await page.getByTestId('move-tree').locator('[data-current]').getByText('d5').waitFor(WAIT);
  });

  it('a library diagnosis without a working engine says so and keeps nothing half done', async (t) => {
    // The stand-in host has no engine, and the companion server is out of reach.
    const page = await openDesktop(t, [running, imported, finished]);
    await page.locator('header button[title="Diagnostic"]').click();
    const card = page.getByTestId('library-diagnosis');
    await card.getByRole('button', { name: 'Lancer le Diagnostic (20 parties)' }).click();
    await card
      .getByRole('alert')
      .getByText(
        "Stockfish ne répond pas : relance le diagnostic pour reprendre là où il s'est arrêté.",
      )
      .waitFor(WAIT);
    await card
      .getByRole('button', { name: 'Tout revoir' })
      .and(page.locator(':enabled'))
      .waitFor(WAIT);
    assert.equal(await page.getByTestId('scan-summary').count(), 0);
  });
});
