// The analysis board in web mode against the real companion server and its real Stockfish:
// a pasted game is reviewed, its verdicts walked through, the better move previewed and tried.
// Skipped when the server has not been built (build/server/pawnforge-server).
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import {
  launchBrowser,
  newContext,
  SERVER,
  serverBuilt,
  startCompanionServer,
  withSettings,
} from './support.mjs';

const WAIT = { timeout: 60_000 };

// Paris 1858, the Opera game.
const OPERA = `[Event "Opéra de Paris"]
[Site "Paris FRA"]
[Date "1858.11.02"]
[White "Paul Morphy"]
[Black "Duc de Brunswick et Comte Isouard"]
[Result "1-0"]

1. e4 e5 2. Nf3 d6 3. d4 Bg4 4. dxe5 Bxf3 5. Qxf3 dxe5 6. Bc4 Nf6 7. Qb3 Qe7
8. Nc3 c6 9. Bg5 b5 10. Nxb5 cxb5 11. Bxb5+ Nbd7 12. O-O-O Rd8 13. Rxd7 Rxd7
14. Rd1 Qe6 15. Bxd7+ Nxd7 16. Qb8+ Nxb8 17. Rd8# 1-0`;

let server;
let base;
let browser;

describe(
  'analysis board against the companion server',
  { skip: !serverBuilt && `${SERVER} missing` },
  () => {
    before(async () => {
      server = await startCompanionServer();
      base = server.base;
      browser = await launchBrowser();
    });
    after(async () => {
      await browser?.close();
      await server?.stop();
    });

    it('reviews a pasted game, walks its mistakes, previews and tries the better move', async (t) => {
      const context = await newContext(browser);
      t.after(() => context.close());
      await withSettings(context, { serverUrl: base });
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', (e) => errors.push(e.message));
      t.after(() => assert.deepEqual(errors, []));
      await page.goto(`${base}/`);

      // The board starts empty: a first move brings up the panel and its tabs.
      await page.locator('header button[title="Analyser"]').click();
      await page.getByText('Que veux-tu analyser ?').waitFor(WAIT);
      await page.locator('cg-board').waitFor(WAIT);
      const e2 = await page.locator('cg-board').boundingBox();
      const sq = e2.width / 8;
      await page.mouse.click(e2.x + 4.5 * sq, e2.y + 6.5 * sq);
      await page.mouse.click(e2.x + 4.5 * sq, e2.y + 4.5 * sq);

      await page.getByRole('tab', { name: 'Moteur' }).click();
      await page.getByPlaceholder('Coller un PGN').fill(OPERA);
      await page.getByRole('button', { name: 'Analyser', exact: true }).last().click();

      // The whole game is reviewed by the server, then the first move's verdict is shown.
      await page.getByText('Analyse de tous les coups en cours...').waitFor(WAIT);
      const graph = page.getByTestId('eval-graph');
      await graph.waitFor(WAIT);
      const verdict = page.getByTestId('verdict-card');
      // The deep pass then refines the verdicts in place; walk them once it is done.
      await page.getByTestId('deep-progress').waitFor({ state: 'detached', ...WAIT });
      assert.match(await verdict.textContent(), /Le pion e2 avance en e4/);
      assert.match(await verdict.textContent(), /coup 1/);
      assert.equal((await page.locator('polyline').getAttribute('points')).split(' ').length, 34);
      await page.getByTestId('player-bar-white').getByText('Paul Morphy').waitFor(WAIT);
      await page.getByRole('tab', { name: 'Bilan' }).click();
      await page.getByTestId('summary-white').getByText('de précision').waitFor(WAIT);
      assert.match(await page.getByTestId('summary-black').textContent(), /^Duc de Brunswick/);

      // A click at the middle of the curve goes to the move there.
      const box = await graph.locator('svg').boundingBox();
      await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
      await graph.getByText('Coup 9').waitFor(WAIT);

      // "Erreur suivante" stops on a move with a better one; preview it, then try it.
      await page.getByRole('button', { name: 'Erreur suivante' }).click();
      const style = await verdict.getAttribute('data-style');
      assert.ok(['inaccuracy', 'mistake', 'blunder'].includes(style), style);
      const played = await verdict.locator('p.text-lg').textContent();
      await page.getByRole('button', { name: 'Montrer le meilleur coup' }).click();
      await page
        .getByText('Flèche rouge : le coup joué. Flèche verte : le meilleur coup.')
        .waitFor(WAIT);
      // Two arrows: the played move in red, the better one in green.
      const arrows = page.locator('cg-container svg.cg-shapes line');
      await arrows.nth(1).waitFor({ state: 'attached', ...WAIT });
      assert.equal(await arrows.count(), 2);
      await page.getByRole('button', { name: 'Essayer ce coup' }).click();

      // The better move is now on the board as a variation: no verdict, the free text instead.
      const free = page.getByTestId('free-text');
      await free.waitFor(WAIT);
      assert.match(await free.textContent(), /\. Évaluation : /);
      assert.doesNotMatch(
        await free.textContent(),
        new RegExp(played.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')),
      );
      await page.getByRole('tab', { name: 'Coups' }).click();
      const current = page.getByTestId('move-tree').locator('[data-current]');
      assert.equal(
        await current.locator('xpath=ancestor::div[contains(@class,"border-sky")]').count(),
        1,
      );
    });

    it('answers two different questions offline, each from the position', async (t) => {
      const context = await newContext(browser);
      t.after(() => context.close());
      // "Personne, uniquement Stockfish": no model anywhere, the engine on the companion server.
      await withSettings(context, { serverUrl: base, aiMode: 'disabled' });
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', (e) => errors.push(e.message));
      t.after(() => assert.deepEqual(errors, []));
      await page.goto(`${base}/`);

      await page.locator('header button[title="Analyser"]').click();
      await page.locator('cg-board').waitFor(WAIT);
      const board = await page.locator('cg-board').boundingBox();
      const sq = board.width / 8;
      await page.mouse.click(board.x + 4.5 * sq, board.y + 6.5 * sq);
      await page.mouse.click(board.x + 4.5 * sq, board.y + 4.5 * sq);

      await page.getByRole('tab', { name: 'Coach' }).click();
      const field = page.getByPlaceholder('Ta question au coach...');
      const answers = page.getByTestId('coach-messages').locator('[data-role="coach"]');

      await field.fill('Quel est le meilleur coup ?');
      await field.press('Enter');
      await answers.nth(0).waitFor(WAIT);
      const best = await answers.nth(0).textContent();
      assert.match(
        best,
        /^Le meilleur coup selon Stockfish\u00a0: (le|la) (pion|cavalier|fou|tour|dame|roi) [a-h][1-8] (va|avance|prend)/,
      );

      await field.fill('quest ce quil menace');
      await field.press('Enter');
      await answers.nth(1).waitFor(WAIT);
      const threat = await answers.nth(1).textContent();
      assert.match(threat, /^(Je ne vois pas de menace directe|Attention\u00a0:)/);
      assert.notEqual(threat, best);
      assert.doesNotMatch(`${best}\n${threat}`, /injoignable|Mode Pur Moteur/);
    });
  },
);
