// The main view in a real browser, web mode: header, home screen, the analysis board and the
// server status badge.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import {
  clickMove,
  deadAddress,
  dragMove,
  fakeHealthServer,
  launchBrowser,
  newContext,
  serveDist,
  waitUntil,
  withSettings,
} from './support.mjs';

// Generous: two loaded cores build, test and browse at the same time.
const WAIT = { timeout: 30_000 };

let site;
let offlineUrl;
let browser;
before(async () => {
  site = await serveDist();
  offlineUrl = await deadAddress();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await site?.close();
});

/** A fresh context whose settings point the page at `serverUrl` (so no stray server answers). */
async function openPage(t, { serverUrl = offlineUrl, path = '/', settings = {} } = {}) {
  const context = await newContext(browser);
  t.after(() => context.close());
  await withSettings(context, { serverUrl, ...settings });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(site.url + path);
  t.after(() => assert.deepEqual(errors, [], 'the page raised errors'));
  return page;
}

describe('home screen', () => {
  it('shows the header, the greeting, both cards and the empty library text', async (t) => {
    const page = await openPage(t, { settings: { name: '  Léa ' } });
    await page.getByText('Bonjour Léa, on joue ?').waitFor(WAIT);
    for (const tab of ['Jouer', 'Analyser', 'Mes parties', 'Diagnostic']) {
      assert.equal(await page.locator(`header button[title="${tab}"]`).count(), 1, tab);
    }
    assert.equal(await page.locator('header [aria-current="page"]').getAttribute('title'), 'Jouer');
    await page.getByText('Contre un bot').waitFor(WAIT);
    await page.getByText('Avec un ami').waitFor(WAIT);
    await page.getByText('1400 Elo').waitFor(WAIT);
    await page
      .getByText(
        'Tes parties apparaîtront ici. Tu peux aussi lier ton compte Chess.com depuis ton profil.',
      )
      .waitFor(WAIT);
    assert.equal(await page.getByText(/Tout voir/).count(), 0);
  });

  it('keeps the bot settings edited on the home screen across a reload', async (t) => {
    const page = await openPage(t);
    const slider = page.getByLabel('Force');
    await slider.waitFor(WAIT);
    await slider.fill('2200');
    await page.getByLabel('Style de jeu').selectOption({ label: 'Chaotique' });
    await page.getByText('2200 Elo').waitFor(WAIT);
    await page.getByText('Maximise le déséquilibre matériel').waitFor(WAIT);
    await page.getByRole('button', { name: 'Blitz 5+0' }).click();
    await page.reload();
    await page.getByText('2200 Elo').waitFor(WAIT);
    assert.equal(
      await page.getByLabel('Style de jeu').evaluate((s) => s.selectedOptions[0].textContent),
      'Chaotique',
    );
    assert.equal(
      await page.getByRole('button', { name: 'Blitz 5+0' }).getAttribute('aria-pressed'),
      'true',
    );
  });

  it('opens the room of a shared link, says the server is out of reach, drops the query on leaving', async (t) => {
    const page = await openPage(t, { path: '/?room=PF-1234' });
    await page
      .getByTestId('room-panel')
      .getByText('Connexion au serveur impossible.')
      .waitFor(WAIT);
    assert.match(page.url(), /\?room=PF-1234$/);
    await page.locator('header button[title="Mes parties"]').click();
    await page.getByText(/Mes parties \(0\)/).waitFor(WAIT);
    assert.equal(new URL(page.url()).search, '');
  });
});

describe('analysis board', () => {
  it('plays a dragged move and a click-click reply, shows them and names the opening', async (t) => {
    const page = await openPage(t);
    await page.locator('header button[title="Analyser"]').click();
    await page.locator('cg-board').waitFor(WAIT);
    await page.getByText('Position de départ').waitFor(WAIT);

    const opening = page.getByTestId('opening-name');
    // The moves are in the panel's "Coups" tab, which needs a first move to appear.
    const moves = async () => {
      await page.getByRole('tab', { name: 'Coups' }).click();
      const text = await page.getByTestId('move-tree').textContent();
      return text.replace(/\s+/g, ' ').trim();
    };

    await dragMove(page, 'e2', 'e4');
    await opening.getByText('Ouverture du Pion Roi').waitFor(WAIT);
    await clickMove(page, 'e7', 'e5');
    await opening.getByText('Début Ouvert (1.e4 e5)').waitFor(WAIT);
    await dragMove(page, 'g1', 'f3');
    await opening.getByText('Début du Cavalier Roi').waitFor(WAIT);
    // French piece letters by default.
    assert.equal(await moves(), '1. e4 e5 2. Cf3');

    // An illegal move changes nothing.
    await dragMove(page, 'e4', 'e6');
    assert.equal(await moves(), '1. e4 e5 2. Cf3');

    // The left arrow steps back along the game; the moves stay, the current one is e5.
    await page.keyboard.press('ArrowLeft');
    await opening.getByText('Début Ouvert (1.e4 e5)').waitFor(WAIT);
    assert.equal(await page.getByTestId('move-tree').locator('[data-current]').textContent(), 'e5');
  });

  it('loads the board on demand, and says so in French when its file cannot be loaded', async (t) => {
    const page = await openPage(t);
    const scripts = [];
    page.on('request', (r) => r.url().endsWith('.js') && scripts.push(r.url()));
    await page.getByText('Contre un bot').waitFor(WAIT);
    // The home screen came without the board's code.
    assert.equal(await page.locator('cg-board').count(), 0);
    assert.equal(
      scripts.some((u) => u.includes('ModeBoardScreen')),
      false,
    );
    let blocked = true;
    await page.route(/ModeBoardScreen-[^/]*\.js$/, (route) =>
      blocked ? route.abort('connectionreset') : route.continue(),
    );
    await page.locator('header button[title="Analyser"]').click();
    const alert = page.getByRole('alert');
    await alert.getByText('Chargement impossible').waitFor(WAIT);
    await alert
      .getByText("Cette partie de PawnForge n'a pas pu être chargée.", { exact: false })
      .waitFor(WAIT);
    assert.doesNotMatch(await page.locator('body').textContent(), /Failed to fetch|import/i);
    // The header stays usable: back home, and the board screen tries again when opened.
    await page.locator('header button[title="Jouer"]').click();
    await page.getByText('Contre un bot').waitFor(WAIT);
    await page.locator('header button[title="Analyser"]').click();
    await alert.getByText('Chargement impossible').waitFor(WAIT);
    blocked = false;
    await alert.getByRole('button', { name: 'Réessayer' }).click();
    await page.locator('cg-board').waitFor(WAIT);
  });

  it('flipping swaps the player bars and the board', async (t) => {
    const page = await openPage(t);
    await page.locator('header button[title="Analyser"]').click();
    await page.locator('cg-board').waitFor(WAIT);
    const order = () =>
      page
        .locator('[data-testid^="player-bar-"]')
        .evaluateAll((els) => els.map((e) => e.dataset.side));
    assert.deepEqual(await order(), ['black', 'white']);
    await page.locator('button[title="Retourner l\'échiquier"]').click();
    await page.locator('.cg-wrap.orientation-black').waitFor(WAIT);
    assert.deepEqual(await order(), ['white', 'black']);
  });
});

describe('server status badge', () => {
  const cases = [
    ['no server answers', null, true],
    ['the server answers JSON', { status: 200, body: '{"status":"ok"}' }, false],
    ['the server answers an error status', { status: 503, body: '{"status":"down"}' }, true],
    ['the server answers text that is not JSON', { status: 200, body: 'OK' }, true],
  ];
  for (const [name, answer, offline] of cases) {
    it(`${offline ? 'shows' : 'hides'} "Hors-ligne" when ${name}`, async (t) => {
      const fake = answer ? await fakeHealthServer(answer) : null;
      t.after(() => fake?.close());
      const page = await openPage(t, { serverUrl: fake ? `${fake.url}/` : offlineUrl });
      await page.getByText('Contre un bot').waitFor(WAIT);
      const badge = page.getByTestId('offline-badge');
      if (offline) {
        // The first check has to be answered (or refused) before its verdict counts.
        if (fake) await waitUntil('the health check', () => fake.seen.length > 0);
        await badge.waitFor(WAIT);
        assert.equal(await badge.textContent(), 'Hors-ligne');
      } else {
        await badge.waitFor({ ...WAIT, state: 'detached' });
        const health = fake.seen.find((r) => r.url === '/api/health');
        assert.match(health.headers['x-pf-client'], /^[0-9a-f]{24}$/);
        assert.equal(health.headers['x-pf-version'], '0.5.1');
      }
    });
  }
});
