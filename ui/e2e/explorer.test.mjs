// The explorer in a real browser, web mode: a backup of real games restored, then the analysis
// board shows the start position's moves with their counts and scores, plays three of them from
// the explorer, and opens a listed game where it reached that position.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, describe, it } from 'node:test';
import { deadAddress, launchBrowser, newContext, serveDist, withSettings } from './support.mjs';

const WAIT = { timeout: 30_000 };
const PGNS = readFileSync(new URL('../../data/vectors/games.pgn', import.meta.url), 'utf8')
  .split(/\n(?=\[Event )/)
  .map((s) => s.trim())
  .filter(Boolean);

const tag = (pgn, name) => new RegExp(`\\[${name} "([^"]*)"\\]`).exec(pgn)?.[1] ?? '?';

// Every other game as the player's own (alternating colours), the rest imported as they are.
const games = PGNS.map((pgn, i) => {
  const result = tag(pgn, 'Result');
  const base = {
    id: `game_${i}`,
    timestamp: 1_600_000_000_000 + i * 86_400_000,
    playedAt: '',
    whiteName: tag(pgn, 'White'),
    blackName: tag(pgn, 'Black'),
    resultLabel: result,
    pgn,
  };
  if (i % 2) return { ...base, mode: 'imported' };
  const playerColor = i % 4 ? 'black' : 'white';
  const whiteScore = result === '1-0' ? 1 : result === '0-1' ? 0 : 0.5;
  const mine = playerColor === 'white' ? whiteScore : 1 - whiteScore;
  const playerResult = mine === 1 ? 'win' : mine === 0 ? 'loss' : 'draw';
  return { ...base, mode: 'bot', playerColor, playerResult };
});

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

describe('explorer of the player games', () => {
  it('restores real games, explores the start position and opens a listed game', async (t) => {
    assert.ok(games.length >= 5, 'the fixture holds real games');
    const context = await newContext(browser);
    t.after(() => context.close());
    await withSettings(context, { serverUrl: offline, notation: 'en' });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    t.after(() => assert.deepEqual(errors, [], 'the page raised errors'));
    await page.goto(site.url);

    await page.locator('header button[title="Paramètres"]').click();
    await page.getByRole('tab', { name: 'Données' }).click();
    const backup = JSON.stringify({ app: 'pawnforge', settings: {}, games }, null, 2);
    await page.getByTestId('restore-file').setInputFiles({
      name: 'sauvegarde.json',
      mimeType: 'application/json',
      buffer: Buffer.from(backup),
    });
    await page
      .getByTestId('settings-status')
      .getByText(`Sauvegarde restaurée (${games.length} parties).`)
      .waitFor(WAIT);

    await page.locator('header button[title="Analyser"]').click();
    const moves = page.getByTestId('explorer-moves');
    await moves.waitFor(WAIT);
    // Counts as a straight reading of the games' first moves gives them.
    const firsts = new Map();
    for (const pgn of PGNS) {
      if (pgn.includes('[FEN ')) continue; // a study from its own position
      const first = /\n1\.\s*(\S+)/.exec(pgn)[1];
      firsts.set(first, (firsts.get(first) ?? 0) + 1);
    }
    const rows = moves.locator('button');
    await rows.first().waitFor(WAIT);
    const shown = await rows.allInnerTexts();
    assert.equal(shown.length, firsts.size, shown.join(' | '));
    for (const text of shown) {
      const [san, count, score] = text.split('\n').map((s) => s.trim());
      const n = firsts.get(san);
      assert.ok(n, `${san} is a first move of the games`);
      assert.equal(count, n === 1 ? '1 partie' : `${n} parties`);
      assert.match(score, /^\d+(,\d)?\u00a0%$/);
    }

    // Three moves from the explorer, each the most played one.
    const explorer = page.getByTestId('explorer');
    const played = [];
    for (let i = 0; i < 3; i++) {
      const row = moves.locator('button').first();
      const san = (await row.innerText()).split('\n')[0].trim();
      const fen = await explorer.getAttribute('data-fen');
      await row.click();
      played.push(san);
      await page.waitForFunction(
        (before) => {
          const el = document.querySelector('[data-testid="explorer"]');
          return el && el.getAttribute('data-fen') !== before;
        },
        fen,
        WAIT,
      );
    }
    await page.getByRole('tab', { name: 'Coups' }).click();
    const treeText = await page.getByTestId('move-tree').innerText();
    assert.equal(await page.locator('[data-testid="move-tree"] [data-node]').count(), 3);
    for (const san of played) assert.ok(treeText.includes(san), `${san} in ${treeText}`);
    await page.getByRole('tab', { name: 'Explorateur' }).click();

    // The games that reached this position: the first one opens at the same position.
    const listed = page.getByTestId('explorer-games').locator('button').first();
    await listed.waitFor(WAIT);
    const id = await listed.getAttribute('data-game');
    const game = games.find((g) => g.id === id);
    assert.ok(game, `listed game ${id} is one of the restored games`);
    assert.ok((await listed.innerText()).includes(`${game.whiteName} – ${game.blackName}`));
    await listed.click();
    await page.getByRole('tab', { name: 'Coups' }).click();
    // The game's own moves are loaded (more than three) and the third one is the current one.
    await page
      .locator('[data-testid="move-tree"] [data-node]')
      .nth(3)
      .waitFor({ ...WAIT, state: 'attached' });
    await page
      .locator('[data-testid="move-tree"] [data-current]')
      .getByText(played[2])
      .waitFor(WAIT);
  });
});
