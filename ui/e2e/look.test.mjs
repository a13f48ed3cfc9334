// What the board screens look like in a real browser, measured from the laid-out page: the
// board's coordinates, the evaluation bar's label, captured pieces, focus rings, the icon.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { deadAddress, launchBrowser, serveDist, withSettings } from './support.mjs';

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

async function openAnalysis(t, { width = 1280, height = 900, settings = {} } = {}) {
  const context = await browser.newContext({ viewport: { width, height }, locale: 'fr-FR' });
  t.after(() => context.close());
  await withSettings(context, { serverUrl: offlineUrl, ...settings });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  t.after(() => assert.deepEqual(errors, [], 'the page raised errors'));
  await page.goto(site.url + '/');
  await page.locator('header button[title="Analyser"]').click();
  await page.locator('cg-board').waitFor(WAIT);
  return page;
}

/** Every coordinate label with its shown text and its box, and the board's box. */
function labelBoxes(page) {
  return page.evaluate(() => {
    const box = (el) => {
      const r = el.getBoundingClientRect();
      return { x: r.x, y: r.y, w: r.width, h: r.height };
    };
    // The glyphs' own box, not the cell around them.
    const textBox = (el) => {
      const range = document.createRange();
      range.selectNodeContents(el);
      return box(range);
    };
    const strip = (kind) =>
      [...document.querySelectorAll(`coords.${kind} coord`)].map((c) => ({
        text: c.innerText,
        ...textBox(c),
      }));
    return {
      board: box(document.querySelector('cg-board')),
      files: strip('files'),
      ranks: strip('ranks'),
    };
  });
}

/** Column (0 = left) and row (0 = top) of the square holding the whole box, or null. */
function squareOf(board, b) {
  const size = board.w / 8;
  const col = Math.floor((b.x - board.x) / size);
  const row = Math.floor((b.y - board.y) / size);
  const inside =
    col >= 0 &&
    col < 8 &&
    row >= 0 &&
    row < 8 &&
    b.x >= board.x + col * size &&
    b.x + b.w <= board.x + (col + 1) * size + 0.5 &&
    b.y >= board.y + row * size &&
    b.y + b.h <= board.y + (row + 1) * size + 0.5;
  return inside ? { col, row } : null;
}

describe('board coordinates', () => {
  const cases = [
    { width: 390, height: 844, flip: false },
    { width: 390, height: 844, flip: true },
    { width: 1280, height: 900, flip: false },
    { width: 1280, height: 900, flip: true },
    { width: 1920, height: 1200, flip: false },
  ];
  for (const { width, height, flip } of cases) {
    const side = flip ? 'Black' : 'White';
    it(`sit inside their squares, lower-case, at ${width}×${height}, ${side} below`, async (t) => {
      const page = await openAnalysis(t, { width, height });
      if (flip) await page.locator('button[title="Retourner l\'échiquier"]').click();
      await page.locator(flip ? 'coords.files.black' : 'coords.files:not(.black)').waitFor(WAIT);
      const { board, files, ranks } = await labelBoxes(page);
      const fileNames = flip ? 'hgfedcba' : 'abcdefgh';
      assert.deepEqual(
        files.map((f) => f.text).sort(),
        [...'abcdefgh'],
        'files are lower-case letters',
      );
      for (const label of files) {
        const at = squareOf(board, label);
        assert.ok(at, `file ${label.text} lies inside one square: ${JSON.stringify(label)}`);
        assert.equal(fileNames[at.col], label.text, `file ${label.text} under its own file`);
        assert.equal(at.row, 7, `file ${label.text} on the bottom row`);
      }
      const rankNames = flip ? '12345678' : '87654321';
      for (const label of ranks) {
        const at = squareOf(board, label);
        assert.ok(at, `rank ${label.text} lies inside one square: ${JSON.stringify(label)}`);
        assert.equal(rankNames[at.row], label.text, `rank ${label.text} beside its own rank`);
        assert.equal(at.col, 0, `rank ${label.text} in the left column`);
      }
      assert.equal(ranks.length, 8);
    });
  }

  it('are gone when the setting is off', async (t) => {
    const page = await openAnalysis(t, { settings: { coordinates: false } });
    assert.equal(await page.locator('coords').count(), 0);
  });
});
