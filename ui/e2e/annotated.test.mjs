// An annotated study in a real browser, web mode: imported with its comments and marks, a
// comment added from a move's menu, exported, and imported again without a change.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, describe, it } from 'node:test';
import { deadAddress, launchBrowser, newContext, serveDist, withSettings } from './support.mjs';

const WAIT = { timeout: 30_000 };
const STUDY = readFileSync(new URL('../src/chess/fixtures/study-italian.pgn', import.meta.url));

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

describe('annotated study', () => {
  it('imports, shows a comment and a mark, takes a new comment, exports and reads back the same', async (t) => {
    const context = await newContext(browser);
    t.after(() => context.close());
    await withSettings(context, { serverUrl: offlineUrl });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(site.url);
    await page.locator('header button[title="Analyser"]').click();

    const importText = async (name, buffer) => {
      await page
        .getByTestId('analysis-pgn-chooser')
        .setInputFiles({ name, mimeType: 'application/x-chess-pgn', buffer });
      await page.getByRole('tab', { name: 'Coups' }).click();
    };
    const tree = page.getByTestId('move-tree');
    await importText('italienne.pgn', STUDY);
    await tree
      .locator('[data-comment]', { hasText: 'La défense des deux cavaliers.' })
      .waitFor(WAIT);
    // 4... Fc5!? in its variation, with its mark as a glyph.
    await tree.locator('button[data-node]', { hasText: 'Fc5!?' }).waitFor(WAIT);

    // A comment on 1. e4 through the move's menu.
    await tree.locator('button[data-node]', { hasText: /^e4$/ }).first().click({ button: 'right' });
    const menu = page.getByTestId('move-menu');
    await menu.getByRole('menuitem', { name: 'Commenter' }).click();
    await menu.getByLabel('Commentaire du coup e4').fill('Le meilleur premier coup.');
    await menu.getByRole('button', { name: 'Enregistrer' }).click();
    await tree.locator('[data-comment]', { hasText: 'Le meilleur premier coup.' }).waitFor(WAIT);

    const exportText = async () => {
      const [download] = await Promise.all([
        page.waitForEvent('download', WAIT),
        page.getByRole('button', { name: 'Exporter le PGN' }).click(),
      ]);
      const chunks = [];
      for await (const chunk of await download.createReadStream()) chunks.push(chunk);
      return Buffer.concat(chunks).toString('utf8');
    };
    const first = await exportText();
    assert.match(first, /1\. e4 \{ Le meilleur premier coup\. \} 1\.\.\. e5/);
    assert.match(first, /\[Annotator "https:\/\/lichess\.org\/@\/coachpierre"\]/);
    assert.match(first, /4\.\.\. Bc5 \$5 \{ Le contre de Traxler\. \}/);
    assert.match(first, /\[%cal Gg5f7,Gc4f7\]/);

    // Read again from a fresh board, the text comes out the same.
    await page.getByRole('button', { name: 'Recommencer' }).click();
    await page.getByTestId('analysis-pgn-chooser').waitFor({ state: 'attached', ...WAIT });
    await importText('exportee.pgn', Buffer.from(first));
    await tree.locator('[data-comment]', { hasText: 'Le meilleur premier coup.' }).waitFor(WAIT);
    assert.equal(await exportText(), first);
    assert.deepEqual(errors, [], 'the page raised errors');
  });
});
