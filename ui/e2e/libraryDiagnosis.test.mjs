// The diagnosis of the player's own games in web mode: a backup of real games restored into the
// library, then "Bibliothèque" on 10 of them against the real companion server and its
// Stockfish. Skipped when the server has not been built.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, it } from 'node:test';
import { DIST, launchBrowser, newContext, withSettings } from './support.mjs';

const ROOT = resolve(fileURLToPath(new URL('.', import.meta.url)), '..', '..');
const BUILD = resolve(ROOT, process.env.PAWNFORGE_BUILD ?? 'build');
const SERVER = resolve(process.env.PF_SERVER_BINARY ?? join(BUILD, 'server', 'pawnforge-server'));
const WAIT = { timeout: 60_000 };
// Ten reviews on a shared machine.
const LONG = { timeout: 300_000 };

function startServer(args) {
  return new Promise((ok, fail) => {
    const child = spawn(SERVER, args, { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const m = out.match(/http:\/\/localhost:(\d+)\//);
      if (m) ok({ child, port: m[1] });
    });
    child.on('exit', (code) => fail(new Error(`server exited (${code}): ${out}`)));
  });
}

const tag = (pgn, name) => pgn.match(new RegExp(`\\[${name} "([^"]*)"\\]`))?.[1] ?? '?';

function resultFor(pgn, color) {
  const r = tag(pgn, 'Result');
  if (r === '1/2-1/2') return ['draw', 'Nulle'];
  const won = (r === '1-0') === (color === 'white');
  return won ? ['win', 'Victoire'] : ['loss', 'Défaite'];
}

/** Famous games as imported games played with White, Chess.com games from the fixtures. */
function backupGames() {
  const famous = JSON.parse(
    readFileSync(join(ROOT, 'data', 'vectors', 'famous-games.json'), 'utf8'),
  );
  const month = JSON.parse(
    readFileSync(
      join(
        ROOT,
        'server',
        'tests',
        'fixtures',
        'chesscom',
        'player',
        'lea-b',
        'games',
        '2026',
        '10.json',
      ),
      'utf8',
    ),
  );
  const games = [];
  let t = 1_780_000_000_000;
  const add = (id, mode, pgn, color) => {
    const [playerResult, resultLabel] = resultFor(pgn, color);
    t -= 3_600_000;
    games.push({
      id,
      timestamp: t,
      playedAt: new Date(t).toLocaleString('fr-FR'),
      mode,
      whiteName: tag(pgn, 'White'),
      blackName: tag(pgn, 'Black'),
      resultLabel,
      playerResult,
      playerColor: color,
      pgn,
    });
  };
  for (const g of month.games) {
    const color = g.white.username === 'lea-b' ? 'white' : 'black';
    add(`chesscom_${g.uuid}`, 'chesscom', g.pgn, color);
  }
  // A game whose first move cannot be played: skipped and counted.
  add(
    'import_broken',
    'imported',
    '[White "A"]\n[Black "B"]\n[Result "1-0"]\n\n1. Ke4 Nf6 1-0',
    'white',
  );
  for (const g of famous) add(`import_${g.name}`, 'imported', g.pgn, 'white');
  // The side is unknown: never diagnosed.
  const unknown = { ...games[0], id: 'import_unknown', timestamp: 1_790_000_000_000 };
  delete unknown.playerColor;
  games.push(unknown);
  return games;
}

const built = existsSync(SERVER) && existsSync(join(DIST, 'index.html'));

describe(
  'Diagnosis of the library against the companion server',
  { skip: !built && `${SERVER} or ${DIST} missing` },
  () => {
    let server;
    let base;
    let browser;
    let state;

    before(async () => {
      state = mkdtempSync(join(tmpdir(), 'pf-library-diagnosis-e2e-'));
      server = await startServer([
        ...['--port', '0', '--bind', '127.0.0.1', '--engines', '2', '--ui', DIST],
        ...['--state', state],
      ]);
      base = `http://127.0.0.1:${server.port}`;
      browser = await launchBrowser();
    });
    after(async () => {
      await browser?.close();
      server?.child.kill('SIGTERM');
      if (state) rmSync(state, { recursive: true, force: true });
    });

    it('restores a backup, diagnoses 10 games, and shows the kept diagnosis at once', async (t) => {
      const context = await newContext(browser);
      t.after(() => context.close());
      await withSettings(context, { serverUrl: base, reviewBudget: 'quick' });
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', (e) => errors.push(e.message));
      t.after(() => assert.deepEqual(errors, []));
      await page.goto(`${base}/`);

      const games = backupGames();
      const file = join(state, 'sauvegarde.json');
      writeFileSync(file, JSON.stringify({ app: 'pawnforge', settings: {}, games }));
      await page.locator('header button[title="Paramètres"]').click();
      await page.getByRole('tab', { name: 'Données' }).click();
      await page.getByTestId('restore-file').setInputFiles(file);
      await page
        .getByTestId('settings-status')
        .getByText(`Sauvegarde restaurée (${games.length} parties).`)
        .waitFor(WAIT);

      // No linked account: the screen opens on the library.
      await page.locator('header button[title="Diagnostic"]').click();
      const card = page.getByTestId('library-diagnosis');
      await card.waitFor(WAIT);
      assert.equal(
        await page.getByRole('button', { name: 'Bibliothèque' }).getAttribute('aria-pressed'),
        'true',
      );
      await card
        .getByLabel('Nombre de parties à analyser')
        .selectOption({ label: '10 dernières parties' });
      await card.getByRole('button', { name: 'Lancer le Diagnostic (10 parties)' }).click();
      await card.getByText(/Parties analysées : \d+ \/ 10/).waitFor(WAIT);
      const summary = page.getByTestId('scan-summary');
      await summary.waitFor(LONG);
      // The broken game is among the ten newest: nine are diagnosed.
      assert.match(await summary.textContent(), /\(9 parties analysées • [\d,]+\s% de réussite/);
      assert.equal(
        await page.getByTestId('library-unreadable').textContent(),
        '1 partie(s) illisible(s) ignorée(s).',
      );
      assert.equal(await summary.getByText(/^Priorité #\d$/).count(), 3);
      assert.equal(await page.getByTestId('phase-bar').count(), 3);
      assert.equal(await page.getByTestId('recent-game').count(), 9);
      await page.screenshot({ path: join(state, 'library-diagnosis.png'), fullPage: true });

      // Each review's accuracies reached its library record.
      const stored = await page.evaluate(() =>
        JSON.parse(localStorage.getItem('pawnforge_saved_games_v1')),
      );
      const reviewed = stored.filter((g) => g.accuracy);
      assert.equal(reviewed.length, 9);

      // The Chess.com games alone: all five were reviewed above, so no review is asked for.
      const asked = [];
      page.on('request', (r) => {
        if (r.url().includes('/api/engine/game-review')) asked.push(r.url());
      });
      await card.getByLabel('Source des parties').selectOption({ label: 'Chess.com' });
      await card.getByRole('button', { name: 'Lancer le Diagnostic (10 parties)' }).click();
      await summary.getByText('(5 parties analysées', { exact: false }).waitFor(WAIT);
      assert.deepEqual(asked, []);

      // After a reload the kept diagnosis shows at once.
      await page.reload();
      await page.locator('header button[title="Diagnostic"]').click();
      await page
        .getByTestId('scan-summary')
        .getByText('(5 parties analysées', { exact: false })
        .waitFor(WAIT);
      assert.deepEqual(asked, []);
    });
  },
);
