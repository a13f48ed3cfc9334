// Chess.com in web mode against the real companion server, its real Stockfish, and the server's
// Chess.com stand-in on loopback: an account linked on the profile screen, its games in the
// library, a diagnosis of 10 games and one of its blunders opened as an exercise.
// Skipped when the server and the stand-in have not been built.
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, it } from 'node:test';
import {
  BUILD,
  launchBrowser,
  newContext,
  ROOT,
  SERVER,
  serverBuilt,
  startCompanionServer,
  startProgram,
  stopProgram,
  withSettings,
} from './support.mjs';

const FAKE = resolve(
  process.env.PF_FAKE_CHESSCOM ?? join(BUILD, 'server', 'tests', 'pf_fake_chesscom'),
);
const FIXTURES = join(ROOT, 'server', 'tests', 'fixtures', 'chesscom');
// A diagnosis runs Stockfish over 10 games on a shared machine.
const WAIT = { timeout: 60_000 };
const LONG = { timeout: 240_000 };

// Chess.com's avatar host, faked: a 1×1 PNG.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
  'base64',
);

const built = serverBuilt && existsSync(FAKE);

describe(
  'Chess.com account, library and diagnosis against the companion server',
  { skip: !built && `${SERVER} or ${FAKE} missing` },
  () => {
    let fake;
    let server;
    let base;
    let browser;
    let state;

    before(async () => {
      fake = await startProgram(
        FAKE,
        ['--port', '0', '--fixtures', FIXTURES],
        /(http:\/\/127\.0\.0\.1:\d+\/pub)/,
      );
      state = mkdtempSync(join(tmpdir(), 'pf-chesscom-e2e-'));
      server = await startCompanionServer({
        engines: 2,
        state,
        args: ['--chesscom-api', fake.match[1]],
      });
      base = server.base;
      browser = await launchBrowser();
    });
    after(async () => {
      await browser?.close();
      await server?.stop();
      await stopProgram(fake?.child);
      if (state) rmSync(state, { recursive: true, force: true });
    });

    it('links an account, lists its games, diagnoses 10 of them and opens an exercise', async (t) => {
      const context = await newContext(browser);
      t.after(() => context.close());
      await context.route('https://images.chesscomfiles.com/**', (route) =>
        route.fulfill({ status: 200, contentType: 'image/png', body: PNG }),
      );
      await withSettings(context, { serverUrl: base });
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', (e) => errors.push(e.message));
      t.after(() => assert.deepEqual(errors, []));
      await page.goto(`${base}/`);

      // Profile: link by name, without a password.
      await page.locator('header button[title="Mon profil"]').click();
      const card = page.getByTestId('chesscom-card');
      await card.getByPlaceholder('Pseudo Chess.com').fill('ana_fr');
      await card.getByPlaceholder('Pseudo Chess.com').press('Enter');
      await card.getByText('50 nouvelle(s) partie(s) enregistrée(s).').waitFor(WAIT);
      assert.equal(await card.getByTestId('chesscom-username').textContent(), 'Ana_FR');
      assert.match(await card.textContent(), /Bullet \d+ · Blitz \d+ · Rapide \d+/);
      await card.locator('img[alt="Ana_FR"]').waitFor(WAIT);
      await page.screenshot({ path: join(state, 'profile.png') });

      // Synchronising again at once finds nothing new.
      await card.getByRole('button', { name: 'Synchroniser' }).click();
      await card.getByText('Tout est déjà à jour.').waitFor(WAIT);

      // The games are in the library as Chess.com games.
      await page.locator('header button[title="Mes parties"]').click();
      await page.getByRole('button', { name: 'Chess.com', exact: true }).click();
      await page.getByRole('heading', { name: 'Mes parties (50)' }).waitFor(WAIT);
      assert.match(await page.locator('main').textContent(), /ana_fr \(\d+\)/);

      // Diagnosis: the linked name is already in the field.
      await page.locator('header button[title="Diagnostic"]').click();
      assert.equal(await page.getByLabel('Pseudo Chess.com').inputValue(), 'Ana_FR');
      await page.getByRole('button', { name: 'Charger le Profil & Parties' }).click();
      const profile = page.getByTestId('scan-profile');
      await profile.getByText('WCM').waitFor(WAIT);
      assert.equal(await page.getByTestId('recent-game').count(), 12);
      await page
        .getByLabel('Nombre de parties à analyser')
        .selectOption({ label: '10 dernières parties (~3s)' });
      await page.getByRole('button', { name: 'Lancer le Diagnostic (10 parties)' }).click();
      await page.getByText('Analyse Stockfish de 10 parties en cours...').waitFor(WAIT);
      // Progress shows while the games are analysed; a quick run may end between two polls.
      const summary = page.getByTestId('scan-summary');
      await page
        .getByText(/Parties analysées : \d+ \/ 10/)
        .or(summary)
        .first()
        .waitFor(LONG);
      await summary.waitFor(LONG);
      assert.match(await summary.textContent(), /\(10 parties analysées • [\d,]+\s% de réussite/);
      assert.equal(await summary.getByText(/^Priorité #\d$/).count(), 3);
      assert.equal(await page.getByTestId('phase-bar').count(), 3);
      await page.screenshot({ path: join(state, 'diagnosis.png'), fullPage: true });

      // An exercise from the player's own blunder opens on the analysis board.
      const tile = page.getByTestId('blunder-tile').first();
      const label = await tile.locator('div').first().textContent();
      await tile.getByRole('button', { name: "S'entraîner sur cette position" }).click();
      await page.locator('cg-board').waitFor(WAIT);
      await page.getByText(`${label}, coup `).waitFor(WAIT);

      // Back on the screen after a reload: the stored diagnosis, without any request.
      const asked = [];
      page.on('request', (r) => {
        if (r.url().includes('/api/chesscom/')) asked.push(r.url());
      });
      await page.reload();
      await page.locator('header button[title="Diagnostic"]').click();
      await page
        .getByTestId('scan-summary')
        .getByText('10 parties analysées', { exact: false })
        .waitFor(WAIT);
      assert.deepEqual(asked, []);
    });
  },
);
