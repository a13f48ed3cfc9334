// The analysis board and the bot game as a player lives in them, in Chromium on the built page
// (web mode, no companion server: the header says "Hors-ligne" and reviews fail, which these
// journeys do not need). Screenshots go to PF_SHOTS when it is set.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { dragMove, launchBrowser, serveDist } from './support.mjs';

const WAIT = { timeout: 30_000 };
const SHOTS = process.env.PF_SHOTS;

const BOT_GAME = {
  id: 'bot_1700000000000_abcd',
  timestamp: 1700000000000,
  playedAt: '14/11/2023 23:13:20',
  mode: 'bot',
  whiteName: 'Joueur',
  blackName: 'Bot Chaotique (1200)',
  resultLabel: 'En cours',
  playerColor: 'white',
  inProgress: true,
  bot: { elo: 1200, playstyle: 'chaotic' },
  pgn: '1. e4 e5 2. Nf3 Nc6 *',
};

const OPERA = `[Event "Opéra de Paris"]
[Date "1858.11.02"]
[White "Paul Morphy"]
[Black "Duc de Brunswick"]
[Result "1-0"]

1. e4 e5 2. Nf3 d6 3. d4 Bg4 4. dxe5 Bxf3 5. Qxf3 dxe5 6. Bc4 Nf6 1-0`;

let site;
let browser;

/** A page on the built interface, with these library records and settings stored first. */
async function openPage(
  t,
  { games = [], settings = null, viewport = { width: 1280, height: 900 } } = {},
) {
  const context = await browser.newContext({ viewport, locale: 'fr-FR' });
  t.after(() => context.close());
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: site.url });
  await context.addInitScript(
    ([g, s]) => {
      if (sessionStorage.getItem('pf-seeded')) return;
      localStorage.setItem('pawnforge_saved_games_v1', g);
      if (s) localStorage.setItem('pawnforge_settings_v1', s);
      sessionStorage.setItem('pf-seeded', '1');
    },
    [JSON.stringify(games), settings && JSON.stringify(settings)],
  );
  const page = await context.newPage();
  const errors = [];
  const dialogs = [];
  page.on('pageerror', (e) => errors.push(e.message));
  // The webview's own dialog must never open; a test that meets one fails.
  page.on('dialog', (d) => {
    dialogs.push(d.message());
    void d.dismiss();
  });
  t.after(() => {
    assert.deepEqual(errors, []);
    assert.deepEqual(dialogs, []);
  });
  await page.goto(site.url);
  return page;
}

const shot = (page, name) => (SHOTS ? page.screenshot({ path: join(SHOTS, name) }) : null);
const stored = (page) =>
  page.evaluate(() => JSON.parse(localStorage.getItem('pawnforge_saved_games_v1') ?? '[]'));
const mainline = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll('[data-testid=move-tree] button')].map((b) => b.textContent),
  );

/** Ctrl+V of a text on the page, outside any field. */
async function pasteAnywhere(page, text) {
  await page.evaluate((t) => navigator.clipboard.writeText(t), text);
  await page.locator('h2, [data-testid=opening-name]').first().click();
  await page.keyboard.press('Control+V');
}

async function openAnalysis(page) {
  await page.locator('header button[title="Analyser"]').click();
  await page.locator('cg-board').waitFor(WAIT);
}

describe('the analysis board and the bot game in Chromium', () => {
  before(async () => {
    site = await serveDist();
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await site?.close();
  });

  it("confirms in the app's own dialog: Escape keeps, Enter deletes, Tab stays inside", async (t) => {
    const page = await openPage(t, {
      games: [{ ...BOT_GAME, inProgress: false, resultLabel: 'Abandon', playerResult: 'loss' }],
    });
    await page.locator('header button[title="Mes parties"]').click();
    const remove = page.getByRole('button', { name: 'Supprimer cette partie' });
    await remove.click();
    const dialog = page.getByRole('alertdialog', { name: 'Supprimer cette partie ?' });
    await dialog.waitFor(WAIT);
    const yes = dialog.getByRole('button', { name: 'Supprimer' });
    assert.equal(await yes.evaluate((b) => b === document.activeElement), true);
    // The destructive button is red.
    const color = await yes.evaluate((b) => getComputedStyle(b).backgroundColor);
    assert.match(color, /^(rgb\(220, 38, 38\)|oklch\(0\.577)/);
    await shot(page, 'item10-after.png');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    assert.equal(await yes.evaluate((b) => b === document.activeElement), true);
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    assert.equal((await stored(page)).length, 1);
    await remove.click();
    await dialog.waitFor(WAIT);
    await page.keyboard.press('Enter');
    await page.getByText('Mes parties (0)').waitFor(WAIT);
    assert.equal((await stored(page)).length, 0);
  });

  it('pastes from the entry card, keeps the legal part of a bad game, and stores it', async (t) => {
    const page = await openPage(t);
    await openAnalysis(page);
    const field = page.getByLabel('Coller un PGN');
    await field.waitFor(WAIT);
    await shot(page, 'item2-after.png');
    await field.fill(
      '[White "Ana"]\n[Black "Bo"]\n[Date "2024.03.09"]\n\n1. e4 e5 2. Nf3 Nc6 3. Fxh7 Nf6',
    );
    await page.getByRole('button', { name: 'Coller un PGN' }).click();
    await page.getByText(/^Coup 3 illisible \(Fxh7\) : la partie s'arrête là\./).waitFor(WAIT);
    await page.getByRole('tab', { name: 'Coups' }).click();
    assert.deepEqual(await mainline(page), ['e4', 'e5', 'Cf3', 'Cc6']);
    // The players are on the bars at once, before any review.
    await page.getByText('Ana', { exact: true }).waitFor(WAIT);
    await shot(page, 'item3-after.png');
    const [record] = await stored(page);
    assert.equal(record.mode, 'imported');
    assert.equal(record.whiteName, 'Ana');
    assert.equal(record.playedAt, '09/03/2024');
    assert.doesNotMatch(record.pgn, /Fxh7/);

    // A text without a single legal move changes nothing.
    await pasteAnywhere(page, '1. Fxh7 Cf6');
    await page
      .getByText("Texte illisible : ni position FEN ni coup valide, rien n'a changé.")
      .waitFor(WAIT);
    assert.deepEqual(await mainline(page), ['e4', 'e5', 'Cf3', 'Cc6']);
    assert.equal((await stored(page)).length, 1);

    // The stored game is in "Mes parties" with its players and its own date.
    await page.locator('header button[title="Mes parties"]').click();
    await page.getByText('Ana', { exact: true }).waitFor(WAIT);
    await page.getByText('09/03/2024').waitFor(WAIT);
  });

  it('Ctrl+V of a game or a FEN anywhere on the screen, and "Recommencer" asks over unsaved moves', async (t) => {
    const page = await openPage(t);
    await openAnalysis(page);
    await pasteAnywhere(page, OPERA);
    await page.getByText('Paul Morphy').waitFor(WAIT);
    await page.getByRole('tab', { name: 'Coups' }).click();
    assert.equal((await mainline(page)).length, 12);
    const [record] = await stored(page);
    assert.equal(record.event, 'Opéra de Paris');
    assert.equal(record.playedAt, '02/11/1858');

    await pasteAnywhere(page, '8/8/8/4k3/8/8/4P3/4K3 b - - 0 1');
    await page.getByTestId('opening-name').getByText('Position personnalisée').waitFor(WAIT);
    assert.equal(await page.locator('cg-board piece').count(), 3);

    // A move on the board is stored nowhere: "Recommencer" asks, and "Annuler" keeps it.
    await dragMove(page, 'e5', 'd5', 'black');
    await page.getByRole('tab', { name: 'Coups' }).click();
    await page.getByRole('button', { name: 'Recommencer' }).click();
    const dialog = page.getByRole('alertdialog', { name: 'Recommencer avec un échiquier vide ?' });
    await dialog.getByRole('button', { name: 'Annuler' }).click();
    await dialog.waitFor({ state: 'detached' });
    assert.deepEqual(await mainline(page), ['Rd5']);
    await page.getByRole('button', { name: 'Recommencer' }).click();
    await dialog.getByRole('button', { name: 'Recommencer' }).click();
    await page.getByText('Que veux-tu analyser ?').waitFor(WAIT);
  });

  it('keys: Home, End, arrows up and down, F flips, "?" lists them; the opening label never stops', async (t) => {
    const page = await openPage(t, {
      games: [
        {
          ...BOT_GAME,
          id: 'import_1',
          mode: 'imported',
          inProgress: false,
          pgn: '1. a3 e5 2. b4 d6 3. e4 Nf6 *',
        },
      ],
    });
    await page.locator('header button[title="Mes parties"]').click();
    await page.getByRole('main').getByRole('button', { name: 'Analyser' }).click();
    await page.locator('cg-board').waitFor(WAIT);
    const opening = page.getByTestId('opening-name');
    await page.keyboard.press('End');
    await opening.getByText('Ouverture Anderssen').waitFor(WAIT);
    await page.keyboard.press('Home');
    await opening.getByText('Position de départ').waitFor(WAIT);
    await page.keyboard.press('ArrowDown');
    await page.getByRole('button', { name: 'Fin' }).and(page.locator(':disabled')).waitFor(WAIT);
    await page.keyboard.press('ArrowUp');
    await page.getByRole('button', { name: 'Début' }).and(page.locator(':disabled')).waitFor(WAIT);
    await page.keyboard.press('ArrowRight');
    await opening.getByText('Ouverture Anderssen').waitFor(WAIT);
    await page.keyboard.press('f');
    await page.locator('.cg-wrap.orientation-black').waitFor(WAIT);
    await page.keyboard.press('Shift+?');
    const help = page.getByRole('dialog', { name: 'Raccourcis clavier' });
    await help.getByText("Retourner l'échiquier").waitFor(WAIT);
    await page.keyboard.press('Escape');
    await help.waitFor({ state: 'detached' });

    // A Philidor is named as such, and keeps its name past the table. The stored game, as it
    // was, goes without a question.
    await page.getByRole('tab', { name: 'Coups' }).click();
    await page.getByRole('button', { name: 'Recommencer' }).click();
    await page.getByText('Que veux-tu analyser ?').waitFor(WAIT);
    // The flip redraws the board: measure squares on the turned board, not on the one leaving.
    await page.keyboard.press('f');
    await page.locator('.cg-wrap.orientation-white').waitFor(WAIT);
    for (const [from, to] of [
      ['e2', 'e4'],
      ['e7', 'e5'],
      ['g1', 'f3'],
      ['d7', 'd6'],
      ['d2', 'd4'],
    ])
      await dragMove(page, from, to);
    await opening.getByText('Défense Philidor').waitFor(WAIT);
  });

  it('a stored bot game comes back with its clocks and its pieces; clocks stand still off the board', async (t) => {
    const page = await openPage(t, {
      games: [{ ...BOT_GAME, clock: { timeIdx: 3, white: 123_000, black: 45_000 } }],
    });
    // Time flows, and the test moves it on by hand as well.
    await page.clock.install();
    // Every frame with the board on screen is sampled: none may show it without its pieces.
    await page.evaluate(() => {
      window.pfEmptyBoardFrames = 0;
      const sample = () => {
        const widget = document.querySelector('.pf-board-widget');
        if (widget && widget.querySelectorAll('piece').length === 0) window.pfEmptyBoardFrames++;
        requestAnimationFrame(sample);
      };
      requestAnimationFrame(sample);
    });
    const card = page.getByTestId('game-in-progress');
    await card.getByText('Partie en pause').waitFor(WAIT);
    await card.getByRole('button', { name: 'Reprendre' }).click();
    await page.locator('cg-board piece').first().waitFor(WAIT);
    assert.equal(await page.evaluate(() => window.pfEmptyBoardFrames), 0);
    const clocks = page.locator('[data-testid=clock]');
    const [bot, player] = await clocks.allTextContents();
    assert.equal(bot, '00:45');
    assert.match(player, /^02:0[23]$/);

    // The player's clock runs; 14 s in "Mes parties" cost nothing.
    await page.clock.runFor(2_000);
    await page.locator('header button[title="Mes parties"]').click();
    await page.getByText('Mes parties (1)').waitFor(WAIT);
    const left = (await stored(page))[0].clock;
    assert.equal(left.black, 45_000);
    assert.ok(left.white <= 121_000 && left.white > 119_000, String(left.white));
    await page.clock.runFor(14_000);
    await page.locator('header button[title="Jouer"]').click();
    await page.getByTestId('game-in-progress').getByText('Partie en pause').waitFor(WAIT);
    assert.deepEqual((await stored(page))[0].clock, left);
    await page.getByTestId('game-in-progress').getByRole('button', { name: 'Reprendre' }).click();
    await clocks.first().waitFor(WAIT);
    const mmss = (ms) => {
      const s = Math.floor(ms / 1000);
      return `0${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
    };
    const back = (await clocks.allTextContents())[1];
    assert.ok(
      [mmss(left.white), mmss(left.white - 1000)].includes(back),
      `${back} after ${left.white}`,
    );
  });

  it('at phone width, the running game card wraps and the steps sit under the board', async (t) => {
    const page = await openPage(t, {
      games: [
        { ...BOT_GAME, blackName: 'Bot Chasseur de rois (1200)', whiteName: 'Joueuse passionnée' },
      ],
      viewport: { width: 390, height: 844 },
    });
    const card = page.getByTestId('game-in-progress');
    await card.getByText('Bot Chasseur de rois (1200)').waitFor(WAIT);
    for (const name of ['Bot Chasseur de rois (1200)', 'Joueuse passionnée']) {
      const cut = await card
        .getByText(name)
        .evaluate(
          (e) => e.scrollWidth > e.clientWidth || getComputedStyle(e).textOverflow === 'ellipsis',
        );
      assert.equal(cut, false, name);
    }
    await shot(page, 'item12-home-after.png');
    await openAnalysis(page);
    await dragMove(page, 'e2', 'e4');
    await dragMove(page, 'e7', 'e5');
    const board = await page.locator('cg-board').boundingBox();
    const nav = await page.getByTestId('analysis-nav').boundingBox();
    const opening = await page.getByTestId('opening-name').boundingBox();
    assert.ok(nav.y > board.y + board.height, 'below the board');
    assert.ok(nav.y < opening.y, 'above the panel');
    assert.ok(nav.y + nav.height <= 844, 'on the first screen');
    const row = await page
      .getByTestId('analysis-nav')
      .evaluate((e) => e.scrollWidth <= e.clientWidth);
    assert.ok(row, 'the row fits its width');
    assert.equal(await page.getByTestId('analysis-nav').count(), 1);
    await shot(page, 'item12-analysis-after.png');
  });
});
