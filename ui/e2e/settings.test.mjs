// The settings screen in a real browser, web mode: settings kept across a reload and taking
// effect at once, and a whole library downloaded, deleted and restored from that file.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, describe, it } from 'node:test';
import {
  clickMove,
  deadAddress,
  fakeHealthServer,
  launchBrowser,
  newContext,
  serveDist,
  withSettings,
} from './support.mjs';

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

const games = [
  {
    id: 'bot_1700000000000_ab12',
    timestamp: 1_700_000_000_000,
    playedAt: '14/11/2023 23:13:20',
    mode: 'bot',
    whiteName: 'Zoé',
    blackName: 'Bot Équilibré (Humain) (1400)',
    resultLabel: 'Victoire',
    playerResult: 'win',
    playerColor: 'white',
    bot: { elo: 1400, playstyle: 'human_balanced' },
    pgn: '1. e4 e5 2. Nf3 *',
  },
  {
    id: 'import_1600000000000',
    timestamp: 1_600_000_000_000,
    playedAt: '13/09/2020 14:26:40',
    mode: 'imported',
    whiteName: 'Anand',
    blackName: 'Kasparov',
    resultLabel: '1/2-1/2',
    pgn: '[White "Anand"]\n[Black "Kasparov"]\n\n1. d4 d5 *',
  },
];

async function openSettings(t, { settings = {}, library = null } = {}) {
  const context = await newContext(browser);
  t.after(() => context.close());
  await withSettings(context, { serverUrl: offline, ...settings });
  if (library) {
    await context.addInitScript((text) => {
      if (!sessionStorage.getItem('pf-e2e-games')) {
        localStorage.setItem('pawnforge_saved_games_v1', text);
        sessionStorage.setItem('pf-e2e-games', '1');
      }
    }, JSON.stringify(library));
  }
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  t.after(() => assert.deepEqual(errors, [], 'the page raised errors'));
  await page.goto(site.url);
  await page.locator('header button[title="Paramètres"]').click();
  await page.getByRole('heading', { name: 'Paramètres' }).waitFor(WAIT);
  return page;
}

const tab = (page, name) => page.getByRole('tab', { name }).click();
const stored = (page, key) => page.evaluate((k) => JSON.parse(localStorage.getItem(k)), key);

describe('settings screen', () => {
  it('keeps one setting of each tab across a reload, each taking effect at once', async (t) => {
    const health = await fakeHealthServer();
    t.after(() => health.close());
    const page = await openSettings(t);
    await page.getByTestId('offline-badge').waitFor(WAIT);

    await page.getByRole('button', { name: 'Océan' }).click();
    await tab(page, 'Partie');
    await page.getByLabel(/^Force du bot par défaut/).fill('2000');
    await page.getByText('Force du bot par défaut : 2000 Elo').waitFor(WAIT);
    await tab(page, 'Son');
    await page.getByRole('checkbox', { name: 'Sons activés' }).uncheck();
    await page.locator('header button[title="Activer les sons"]').waitFor(WAIT);
    await tab(page, 'Coach IA');
    await page.getByLabel('Qui répond quand tu poses une question ?').selectOption({
      label: 'Personne, uniquement Stockfish',
    });
    // A new server address restarts the health poll: the reachable server is seen at once.
    await tab(page, 'Données');
    await page.getByLabel('Serveur PawnForge', { exact: true }).fill(health.url);
    await page.getByTestId('offline-badge').waitFor({ state: 'detached', ...WAIT });

    await page.reload();
    await page.locator('header button[title="Paramètres"]').click();
    assert.equal(
      await page.getByRole('button', { name: 'Océan' }).getAttribute('aria-pressed'),
      'true',
    );
    await tab(page, 'Partie');
    await page.getByText('Force du bot par défaut : 2000 Elo').waitFor(WAIT);
    await tab(page, 'Son');
    assert.equal(await page.getByRole('checkbox', { name: 'Sons activés' }).isChecked(), false);
    await tab(page, 'Données');
    assert.equal(
      await page.getByLabel('Serveur PawnForge', { exact: true }).inputValue(),
      health.url,
    );
    await tab(page, 'Coach IA');
    assert.equal(
      await page
        .getByLabel('Qui répond quand tu poses une question ?')
        .evaluate((s) => s.selectedOptions[0].textContent),
      'Personne, uniquement Stockfish',
    );
    assert.deepEqual(
      {
        boardTheme: (await stored(page, 'pawnforge_settings_v1')).boardTheme,
        botElo: (await stored(page, 'pawnforge_settings_v1')).botElo,
      },
      { boardTheme: 'ocean', botElo: 2000 },
    );

    // The board takes the new colours.
    await page.locator('header button[title="Analyser"]').click();
    const dark = await page
      .locator('.pf-board')
      .evaluate((el) => el.style.getPropertyValue('--pf-dark'));
    assert.equal(dark, '#4a7fa5');
  });

  it('animates moves at the shortest animation setting, and not at all at zero', async (t) => {
    const page = await openSettings(t);
    // Whether the move was drawn through animated frames: an animation starts in the frame that
    // first draws the move and the piece stands still on its square only once it is over, so
    // what was seen by then is the whole answer.
    const animated = async (from, to) => {
      await page.locator('cg-board').evaluate((board) => {
        window.__pfAnimated = false;
        new MutationObserver(() => {
          if (board.querySelector('piece.anim')) window.__pfAnimated = true;
        }).observe(board, { subtree: true, attributes: true, attributeFilter: ['class'] });
      });
      await clickMove(page, from, to);
      await page.waitForFunction(
        (square) =>
          [...document.querySelectorAll('cg-board piece')].some(
            (piece) => piece.cgKey === square && !piece.classList.contains('anim'),
          ),
        to,
        WAIT,
      );
      return page.evaluate(() => window.__pfAnimated);
    };
    for (const [ms, text, move, expected] of [
      ['50', 'Animation des pièces : 50 ms', ['e2', 'e4'], true],
      ['0', 'Animation des pièces : aucune', ['e7', 'e5'], false],
    ]) {
      await page.locator('header button[title="Paramètres"]').click();
      await page.getByLabel(/^Animation des pièces/).fill(ms);
      await page.getByText(text).waitFor(WAIT);
      await page.locator('header button[title="Analyser"]').click();
      await page.locator('cg-board').waitFor(WAIT);
      assert.equal(await animated(...move), expected, `${ms} ms`);
    }
  });

  it('downloads a backup, deletes every game, then restores the downloaded file', async (t) => {
    const page = await openSettings(t, { settings: { boardTheme: 'rose' }, library: games });
    await tab(page, 'Données');
    const status = page.getByTestId('settings-status');

    const [download] = await Promise.all([
      page.waitForEvent('download'),
      page.getByRole('button', { name: 'Télécharger ma sauvegarde' }).click(),
    ]);
    const day = new Date().toISOString().slice(0, 10);
    assert.equal(download.suggestedFilename(), `pawnforge-sauvegarde-${day}.json`);
    const file = await download.path();
    const text = readFileSync(file, 'utf8');
    assert.ok(text.startsWith('{\n  "app": "pawnforge",\n  "settings": {\n'));
    const doc = JSON.parse(text);
    assert.deepEqual(doc.games, games);
    assert.equal(doc.settings.boardTheme, 'rose');
    await status.getByText('Sauvegarde téléchargée.').waitFor(WAIT);

    // The question comes in the app's own dialog.
    await page.getByRole('button', { name: 'Supprimer toutes mes parties' }).click();
    await page
      .getByRole('alertdialog', {
        name: "Supprimer toutes les parties enregistrées ? C'est définitif.",
      })
      .getByRole('button', { name: 'Tout supprimer' })
      .click();
    await status.getByText('Parties supprimées.').waitFor(WAIT);
    assert.deepEqual(await stored(page, 'pawnforge_saved_games_v1'), []);

    const chooser = page.getByTestId('restore-file');
    // Something that is not a backup first: nothing changes, and the chooser takes a file again.
    const png = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13]);
    await chooser.setInputFiles({ name: 'photo.json', mimeType: 'application/json', buffer: png });
    await status.getByText(/pas un fichier texte/).waitFor(WAIT);
    await chooser.setInputFiles(file);
    await status.getByText('Sauvegarde restaurée (2 parties).').waitFor(WAIT);
    assert.deepEqual(await stored(page, 'pawnforge_saved_games_v1'), games);
    // The same file again, after another message: the chooser was cleared.
    await page.getByRole('button', { name: 'Réglages par défaut' }).click();
    await status.getByText('Réglages par défaut rétablis (profil conservé).').waitFor(WAIT);
    await chooser.setInputFiles(file);
    // The defaults dropped the stored server address: taking the file's back is asked first.
    await page
      .getByRole('alertdialog', { name: /^Cette sauvegarde change des adresses/ })
      .getByRole('button', { name: 'Continuer' })
      .click();
    await status.getByText('Sauvegarde restaurée (2 parties).').waitFor(WAIT);
    assert.equal((await stored(page, 'pawnforge_settings_v1')).boardTheme, 'rose');

    await page.locator('header button[title="Mes parties"]').click();
    await page.getByText('Mes parties (2)').waitFor(WAIT);
  });

  it('a backup larger than the browser keeps asks first, and never drops games silently', async (t) => {
    const page = await openSettings(t, { library: games });
    await tab(page, 'Données');
    const status = page.getByTestId('settings-status');
    // 60 games of 200,000 characters each: about 12 MB, past what local storage takes.
    const big = Array.from({ length: 60 }, (_, i) => ({
      ...games[0],
      id: `bot_big_${i}`,
      timestamp: 1_800_000_000_000 + i,
      pgn: `1. e4 { ${'x'.repeat(200_000)} } *`,
    }));
    const buffer = Buffer.from(JSON.stringify({ app: 'pawnforge', games: big }));
    const file = { name: 'grosse.json', mimeType: 'application/json', buffer };
    const chooser = page.getByTestId('restore-file');
    const question =
      /^Cette sauvegarde contient 60 parties ; la place libre dans ce navigateur ne permet d'en garder que (\d+) en tout, les plus récentes\. 2 parties déjà enregistrées seraient retirées\. Continuer \?$/;

    for (const accept of [false, true]) {
      await chooser.setInputFiles(file);
      // The question comes in the app's own dialog, once.
      const dialog = page.getByRole('alertdialog');
      await dialog.waitFor(WAIT);
      const asked = [await dialog.locator('#pf-confirm-title').textContent()];
      await dialog.getByRole('button', { name: accept ? 'Continuer' : 'Annuler' }).click();
      await status
        .getByText(accept ? /^Sauvegarde restaurée/ : /^Restauration annulée/)
        .waitFor(WAIT);
      assert.equal(asked.length, 1);
      const kept = Number(asked[0].match(question)?.[1]);
      assert.ok(kept > 0 && kept < 60, asked[0]);
      const library = await stored(page, 'pawnforge_saved_games_v1');
      if (!accept) {
        assert.deepEqual(library, games);
        continue;
      }
      assert.deepEqual(
        library.map((g) => g.id),
        big
          .slice(-kept)
          .reverse()
          .map((g) => g.id),
      );
      assert.equal(
        await status.textContent(),
        `Sauvegarde restaurée : ${kept} parties sur 60 ont été reprises, ${60 - kept} non restaurées. La bibliothèque compte ${kept} parties. 2 parties déjà enregistrées ont été retirées.`,
      );
    }
  });
});
