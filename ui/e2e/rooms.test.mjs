// Two players in two browser contexts against the real companion server on loopback: a room
// created on one page and joined from its copied link on the other, a game played on the boards
// to mate through a server restart, then a rematch with the colours swapped.
// Skipped when the server has not been built (build/server/pawnforge-server).
// PF_E2E_SHOTS=dir keeps screenshots of both pages along the way.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import {
  clickMove,
  freePort,
  launchBrowser,
  newContext,
  SERVER,
  serverBuilt,
  startCompanionServer,
  waitUntil,
  withSettings,
} from './support.mjs';

const SHOTS = process.env.PF_E2E_SHOTS;
// Generous: two loaded cores build, test and browse at the same time.
const WAIT = { timeout: 30_000 };

/** The companion server on `port` (the same one again after a restart), its rooms kept in `state`. */
const startServer = (port, state) => startCompanionServer({ port, state });

// The server writes its rooms to SQLite some milliseconds after it relays a move, so a crash
// keeps what the journal holds by then: waits until the room's moves are written there.
async function journalHolds(dir, moves) {
  const want = JSON.stringify(moves);
  await waitUntil(
    `the room journal holding ${want}`,
    () =>
      execFileSync('sqlite3', [join(dir, 'rooms.sqlite'), 'SELECT snapshot FROM rooms'], {
        encoding: 'utf8',
      })
        .split('\n')
        .some((row) => row.includes(`"movesUci":${want}`)),
    10_000,
  );
}

let server;
let port;
let stateDir;
let base;
let browser;

async function shot(page, name) {
  if (!SHOTS) return;
  mkdirSync(SHOTS, { recursive: true });
  await page.screenshot({ path: join(SHOTS, `${name}.png`) });
}

/** A player in a browser context of its own (own storage, so its own session and identity). */
async function openPlayer(t, name, path = '/') {
  const context = await newContext(browser);
  t.after(() => context.close());
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: base });
  // Blitz 3+2 for the room; no question before resigning.
  await withSettings(context, { serverUrl: base, name, mpTimeIdx: 2 });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  t.after(() => assert.deepEqual(errors, [], `${name}'s page raised errors`));
  await page.goto(base + path);
  return page;
}

/** The side this page plays, from the "Toi" badge of the player bars. */
async function seat(page) {
  const white = page.getByTestId('player-bar-white');
  await page.getByText('Toi', { exact: true }).waitFor(WAIT);
  return (await white.getByText('Toi', { exact: true }).count()) === 1 ? 'white' : 'black';
}

/** The move list as one line: "1. f3 e5 2. g4". */
const moveText = (page) =>
  page
    .getByTestId('move-list')
    .locator('span')
    .allTextContents()
    .then((texts) => texts.filter((t) => t !== '').join(' '));

/** Waits until the move list of every page ends with `san`. */
async function seenEverywhere(pages, san) {
  for (const page of pages) {
    await page.waitForFunction(
      (last) => {
        const spans = document.querySelectorAll('[data-testid="move-list"] span');
        const texts = Array.from(spans, (s) => s.textContent).filter((t) => t !== '');
        return texts.at(-1) === last;
      },
      san,
      WAIT,
    );
  }
}

describe('online room between two pages', { skip: !serverBuilt && `${SERVER} missing` }, () => {
  before(async () => {
    port = await freePort();
    base = `http://127.0.0.1:${port}`;
    stateDir = mkdtempSync(join(tmpdir(), 'pf-rooms-e2e-'));
    server = await startServer(port, stateDir);
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await server?.stop('SIGTERM');
    if (stateDir) rmSync(stateDir, { recursive: true, force: true });
  });

  it('creates, joins from the link, plays to mate through a server restart, rematches', async (t) => {
    // Léa creates the room from the home screen's "Avec un ami" card.
    const lea = await openPlayer(t, 'Léa');
    await lea.getByText('Avec un ami').waitFor(WAIT);
    await lea.getByRole('button', { name: 'Créer une salle' }).click();
    const code = (await lea.getByTestId('room-code').textContent()).trim();
    assert.match(code, /^[A-HJKMNP-Z2-9]{6}$/);
    await lea.getByText('En attente de ton ami...').waitFor(WAIT);

    // The copied link brings Malo into the room.
    await lea.getByTestId('copy-link').click();
    await lea.getByTestId('copy-link').getByText('Copié !').waitFor(WAIT);
    const link = await lea.evaluate(() => navigator.clipboard.readText());
    assert.equal(link, `${base}/?room=${code}`);
    await lea.getByTestId('copy-code').click();
    assert.equal(await lea.evaluate(() => navigator.clipboard.readText()), code);
    await shot(lea, '1-lea-waiting');

    const malo = await openPlayer(t, 'Malo', new URL(link).pathname + new URL(link).search);
    await malo.getByTestId('room-code').getByText(code).waitFor(WAIT);
    const pages = [lea, malo];

    // Each page sees both names, its own seat, and Blitz 3+2 clocks.
    const leaSide = await seat(lea);
    const maloSide = await seat(malo);
    assert.notEqual(leaSide, maloSide);
    for (const page of pages) {
      await page.getByTestId(`player-bar-${leaSide}`).getByText('Léa').waitFor(WAIT);
      await page.getByTestId(`player-bar-${maloSide}`).getByText('Malo').waitFor(WAIT);
      await page.getByText('Les Blancs commencent !').waitFor(WAIT);
      const clocks = await page.getByRole('timer').allTextContents();
      assert.equal(clocks.length, 2);
      for (const text of clocks) assert.match(text, /^0?(3:00|2:5\d)$/);
    }
    const white = leaSide === 'white' ? lea : malo;
    const black = leaSide === 'white' ? malo : lea;
    await shot(white, '2-white-start');
    await shot(black, '2-black-start');

    // Black's board does not move on White's turn, so nothing is sent.
    await clickMove(black, 'e7', 'e5', 'black');
    await clickMove(white, 'f2', 'f3');
    await seenEverywhere(pages, 'f3');
    for (const page of pages) assert.equal(await moveText(page), '1. f3');
    assert.equal(await black.getByRole('alert').count(), 0);
    await clickMove(black, 'e7', 'e5', 'black');
    await seenEverywhere(pages, 'e5');

    // The server drops out and comes back on the same state folder: both pages rejoin alone.
    await journalHolds(stateDir, ['f2f3', 'e7e5']);
    await server.stop('SIGKILL');
    for (const page of pages)
      await page.getByText('Connexion perdue, reconnexion...').waitFor(WAIT);
    await shot(white, '3-white-reconnecting');
    server = await startServer(port, stateDir);
    for (const page of pages) {
      await page
        .getByText('Connexion perdue, reconnexion...')
        .waitFor({ state: 'detached', ...WAIT });
      assert.equal(await moveText(page), '1. f3 e5');
      assert.equal(await seat(page), page === white ? 'white' : 'black');
    }

    // Fool's mate, by the board.
    await clickMove(white, 'g2', 'g4');
    await seenEverywhere(pages, 'g4');
    await clickMove(black, 'd8', 'h4', 'black');
    for (const page of pages) {
      await page
        .getByTestId('room-result')
        .getByText('Victoire des Noirs (échec et mat)')
        .waitFor(WAIT);
      assert.equal(await moveText(page), '1. f3 e5 2. g4 Dh4#');
      assert.equal(await page.getByRole('button', { name: 'Abandonner' }).count(), 0);
    }
    await shot(white, '4-white-mated');
    await shot(black, '4-black-mated');

    // Both libraries hold the game, finished, seen from each side.
    for (const [page, side, result] of [
      [white, 'white', 'loss'],
      [black, 'black', 'win'],
    ]) {
      const games = await page.evaluate(() =>
        JSON.parse(localStorage.getItem('pawnforge_saved_games_v1') ?? '[]'),
      );
      const online = games.filter((g) => g.id.startsWith('mp_'));
      assert.equal(online.length, 1);
      assert.equal(online[0].playerColor, side);
      assert.equal(online[0].playerResult, result);
      assert.equal(online[0].inProgress, false);
      assert.match(online[0].pgn, /1\. f3 e5 2\. g4 Qh4#/);
    }

    // Rematch: White asks, Black accepts, the colours swap on a fresh board.
    await white.getByRole('button', { name: 'Proposer une revanche' }).click();
    const waiting = white.getByRole('button', { name: "En attente de l'adversaire (1/2)" });
    await waiting.waitFor(WAIT);
    assert.equal(await waiting.isDisabled(), true);
    await black.getByRole('button', { name: 'Accepter la revanche' }).click();
    for (const page of pages) await page.getByText('Les Blancs commencent !').waitFor(WAIT);
    assert.equal(await seat(white), 'black');
    assert.equal(await seat(black), 'white');

    // The room goes on while its new Black looks at the library, and the home card leads back.
    await white.locator('header button[title="Mes parties"]').click();
    await white.getByText(/Mes parties \(1\)/).waitFor(WAIT);
    await shot(white, '5-library');
    await clickMove(black, 'e2', 'e4');
    await seenEverywhere([black], 'e4');
    await white.locator('header button[title="Jouer"]').click();
    const back = white.getByRole('button', { name: `Revenir à la salle ${code}` });
    // One click, right after the library was opened and left: the room shows.
    await back.click();
    await white.locator('cg-board:visible').first().waitFor(WAIT);
    await seenEverywhere([white], 'e4');
    await clickMove(white, 'e7', 'e5', 'black');
    await seenEverywhere(pages, 'e5');
    await shot(white, '5-rematch-black');
    await shot(black, '5-rematch-white');
    const ids = await black.evaluate(() =>
      JSON.parse(localStorage.getItem('pawnforge_saved_games_v1') ?? '[]')
        .map((g) => g.id)
        .filter((id) => id.startsWith('mp_')),
    );
    assert.equal(ids.length, 2);
  });
});
