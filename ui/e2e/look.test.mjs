// What the board screens look like in a real browser, measured from the laid-out page: the
// board's coordinates, the evaluation bar's label, captured pieces, focus rings, the icon.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { clickMove, deadAddress, launchBrowser, serveDist, withSettings } from './support.mjs';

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

async function openAnalysis(t, { width = 1280, height = 900, settings = {}, requests = [] } = {}) {
  const context = await browser.newContext({ viewport: { width, height }, locale: 'fr-FR' });
  t.after(() => context.close());
  await withSettings(context, { serverUrl: offlineUrl, ...settings });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('request', (r) => requests.push(new URL(r.url()).pathname));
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

/** Lightness (0 black … 1 white) of a computed CSS colour, rgb() or oklch(). */
function lightness(color) {
  const [a, b, c] = color.match(/[\d.]+/g).map(Number);
  if (color.startsWith('oklch')) return a;
  return (0.2126 * a + 0.7152 * b + 0.0722 * c) / 255;
}

describe('the rest of the look', () => {
  it('keeps the widest evaluation labels inside the bar, at 390 px and at the default size', async (t) => {
    for (const width of [390, 1280]) {
      const page = await openAnalysis(t, { width, height: width === 390 ? 844 : 900 });
      const results = await page.evaluate(
        (labels) => {
          const bar = document.querySelector('[data-testid="eval-bar"]').getBoundingClientRect();
          const span = document.querySelector('[data-testid="eval-label"]');
          return labels.map((text) => {
            span.textContent = text;
            const range = document.createRange();
            range.selectNodeContents(span);
            const r = range.getBoundingClientRect();
            return { text, fits: r.left >= bar.left && r.right <= bar.right && r.height < 16 };
          });
        },
        ['+11.9', '-88.8', '+0.0', 'M12'],
      );
      for (const { text, fits } of results)
        assert.ok(fits, `"${text}" fits the bar at ${width} px`);
    }
  });

  it('draws captured pieces large and light', async (t) => {
    const page = await openAnalysis(t, { width: 390, height: 844 });
    // Each move is seen (by its opening name) before the next one is played.
    await clickMove(page, 'e2', 'e4');
    await page.getByText('Ouverture du Pion Roi').waitFor(WAIT);
    await clickMove(page, 'd7', 'd5');
    await page.getByText('Défense Scandinave').waitFor(WAIT);
    await clickMove(page, 'e4', 'd5');
    const captured = page.locator('[data-testid="player-bar-white"] [aria-label="Pièces prises"]');
    await page.waitForFunction(
      () =>
        document.querySelector('[data-testid="player-bar-white"] [aria-label="Pièces prises"]')
          ?.textContent !== '',
      null,
      WAIT,
    );
    const look = await captured.evaluate((el) => {
      const s = getComputedStyle(el);
      return { size: parseFloat(s.fontSize), color: s.color, text: el.textContent };
    });
    assert.equal(look.text, '\u265f\ufe0e');
    assert.ok(look.size >= 18, `captured pieces at ${look.size} px`);
    assert.ok(lightness(look.color) > 0.75, `captured pieces in ${look.color}`);
  });

  it('shows keyboard focus as an amber ring, and none after a click', async (t) => {
    const page = await openAnalysis(t);
    const tab = page.locator('header button[title="Mes parties"]');
    const outline = () =>
      tab.evaluate((el) => {
        const s = getComputedStyle(el);
        return { style: s.outlineStyle, color: s.outlineColor, width: parseFloat(s.outlineWidth) };
      });
    await tab.click();
    assert.equal((await outline()).style, 'none');
    const analyse = page.locator('header button[title="Analyser"]');
    await analyse.click();
    await page.locator('header button[title="Analyser"][aria-current="page"]').waitFor(WAIT);
    // The next control after "Analyser" in the header is "Mes parties".
    await analyse.press('Tab');
    await page.waitForFunction(
      () => document.activeElement?.getAttribute('title') === 'Mes parties',
      null,
      WAIT,
    );
    // The ring fades in with the button's colour transition: read it once it has settled.
    await tab.evaluate(
      (el) =>
        new Promise((done) => {
          const settled = () =>
            getComputedStyle(el).outlineColor === 'rgb(245, 158, 11)' ? done(true) : false;
          if (settled()) return;
          const timer = setInterval(() => settled() && clearInterval(timer), 20);
          setTimeout(() => (clearInterval(timer), done(false)), 5000);
        }),
    );
    const ring = await outline();
    assert.equal(ring.style, 'solid');
    assert.equal(ring.color, 'rgb(245, 158, 11)');
    assert.ok(ring.width >= 2);
  });

  it('carries its own icon, so the browser never asks for /favicon.ico', async (t) => {
    const requests = [];
    const page = await openAnalysis(t, { requests });
    const icon = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="icon"]');
      if (!link) return null;
      const img = new Image();
      img.src = link.href;
      await img.decode();
      return { w: img.naturalWidth, h: img.naturalHeight };
    });
    assert.ok(icon && icon.w > 0 && icon.h > 0, 'the page icon is a drawable image');
    assert.ok(!requests.includes('/favicon.ico'), 'no request for /favicon.ico');
  });
});
