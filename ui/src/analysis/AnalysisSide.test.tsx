import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { GameReview, ReviewProgress } from '../chess/review';
import { CoachController } from '../coach/coachController';
import type { SavedGame } from '../savedGames/library';
import { DEFAULT_SETTINGS } from '../preferences/settings';
import { AnalysisController } from './analysisController';
import { AnalysisSide } from './AnalysisSide';
import { deferred, GAME_30, reviewOf } from './testing/reviewFixture';
import { LOADING_TEXT } from './VerdictCard';

const flush = () => new Promise((r) => setTimeout(r, 0));

/** A chosen file (the test DOM's files cannot read themselves). */
function pgnFile(text: string): File {
  const file = new File([text], 'partie.pgn');
  return Object.assign(file, { text: async () => text });
}

/** What the app does with a chosen file. */
async function importFile(analysis: AnalysisController, file: File) {
  const read = await analysis.readPgnFile(file);
  if ('error' in read) analysis.showLoadError(read.error);
  else analysis.load(read.pgn, read.record);
}

function mount(library: SavedGame[] = [], budget: 'quick' | 'deep' = 'quick') {
  const reviews: (ReturnType<typeof deferred<GameReview>> & { report?: ReviewProgress })[] = [];
  const saveGames = vi.fn();
  const analysis = new AnalysisController({
    serverUrl: () => 'http://127.0.0.1:4100',
    reviewBudget: () => budget,
    requestReview: (_base, _pgn, options) => {
      const d = deferred<GameReview>();
      reviews.push({ ...d, report: options?.onProgress });
      return d.promise;
    },
    library: () => library,
    saveGames,
    now: () => 1_700_000_000_000,
    confirmRestart: () => true,
  });
  const utils = render(
    <AnalysisSide
      analysis={analysis}
      coach={new CoachController()}
      settings={DEFAULT_SETTINGS}
      shownEval={{ evalCpWhite: 120, mateWhite: null, winPercentWhite: 61 }}
      onImport={(file) => void importFile(analysis, file)}
      onOpen={(pgn) => analysis.load(pgn)}
      onExport={() => {}}
      onPaste={(text) => {
        const read = analysis.readPastedGame(text);
        if ('error' in read) analysis.error.value = read.error;
        else analysis.load(read.pgn, read.record);
      }}
      onPlayFromHere={() => {}}
      onAsk={() => {}}
    />,
  );
  return { analysis, reviews, saveGames, ...utils };
}

const graphPoints = (c: Element) =>
  c.querySelector('polyline')!.getAttribute('points')!.trim().split(' ');

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('the analysis panel through a review', () => {
  it('shows the loading text and progress, then the first verdict, the graph and the stored accuracies', async () => {
    const saved = { id: 'bot_1_aaaa', timestamp: 1, pgn: GAME_30, mode: 'bot' } as SavedGame;
    const { analysis, reviews, saveGames, container } = mount([saved]);
    analysis.load(GAME_30, saved);
    await flush();
    screen.getByText(LOADING_TEXT);
    reviews[0].report?.(7, 31);
    await flush();
    screen.getByText('Positions analysées : 7 / 31');

    reviews[0].resolve(reviewOf(GAME_30, { 1: 'inaccuracy' }));
    await flush();
    expect(screen.queryByText(LOADING_TEXT)).toBeNull();
    screen.getByText('Imprécision');
    screen.getByText('Coup joué 1');
    screen.getByText('Commentaire 1');
    expect(graphPoints(container)).toHaveLength(31);
    expect(saveGames).toHaveBeenCalledWith([
      expect.objectContaining({ id: saved.id, accuracy: { white: 91.5, black: 88.2 } }),
    ]);
    // The summary cards carry the review's names and figures.
    expect(screen.getByTestId('summary-white').textContent).toContain('Ana91,5\u00a0%');
  });

  it('refines the quick verdicts with the deep pass, showing its progress, glyphs and a row per class', async () => {
    const { analysis, reviews } = mount([], 'deep');
    analysis.load(GAME_30);
    reviews[0].resolve(reviewOf(GAME_30, { 1: 'inaccuracy' }));
    await flush();
    screen.getByText('Imprécision');
    expect(screen.getByTestId('verdict-glyph').textContent).toBe('?!');
    reviews[1].report?.(12, 31);
    await flush();
    screen.getByText('Analyse approfondie : 12 / 31');
    reviews[1].resolve(reviewOf(GAME_30, { 1: 'brilliant' }));
    await flush();
    screen.getByText('Brillant');
    expect(screen.getByTestId('verdict-glyph').textContent).toBe('!!');
    expect(screen.queryByTestId('deep-progress')).toBeNull();
    const rows = [...screen.getByTestId('summary-white').querySelectorAll('li')];
    expect(rows.map((r) => r.dataset.row)).toEqual([
      'brilliant',
      'great',
      'best',
      'excellent',
      'good',
      'theory',
      'inaccuracy',
      'mistake',
      'blunder',
      'missedWin',
    ]);
    expect(rows[2].textContent).toBe('Meilleurs coups3');
  });

  it('never shows the review of a game replaced while it ran', async () => {
    const { analysis, reviews } = mount();
    analysis.load(GAME_30);
    analysis.load('[White "Cy"]\n\n1. d4 d5 *');
    reviews[0].resolve(reviewOf(GAME_30, { 1: 'blunder' }));
    await flush();
    expect(screen.queryByText('Grosse erreur')).toBeNull();
    screen.getByText(LOADING_TEXT);
  });

  it.each([
    [
      'a file with only tags',
      '[White "A"]\n[Black "B"]\n\n*',
      'Fichier illisible : aucun coup valide trouvé.',
    ],
    [
      'a file that is not text',
      'GIF89a\u0001\u0000\u0002',
      "Fichier illisible : ce fichier n'est pas un texte PGN.",
    ],
  ])('%s ends on the entry card with its error and stores nothing', async (_name, text, error) => {
    const { analysis, reviews, saveGames } = mount();
    analysis.load(GAME_30);
    await flush();
    screen.getByText(LOADING_TEXT);
    await importFile(analysis, pgnFile(text));
    await vi.waitFor(() => screen.getByText(error));
    screen.getByText('Que veux-tu analyser ?');
    expect(screen.queryByText(LOADING_TEXT)).toBeNull();
    expect(saveGames).not.toHaveBeenCalled();
    // The old review lands on nothing.
    reviews[0].resolve(reviewOf(GAME_30));
    await flush();
    screen.getByText('Que veux-tu analyser ?');
  });

  it('an exercise opened during a review shows its prompt, never the loading text', async () => {
    const { analysis, reviews } = mount();
    analysis.load(GAME_30);
    analysis.openPractice(
      {
        fenBefore: 'r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3',
        playerColor: 'black',
        gameLabel: 'Partie 4',
        moveNumber: 3,
        playedSan: 'Nd4',
      },
      'en',
    );
    await flush();
    screen.getByText('Partie 4, coup 3. À toi de trouver mieux que Nd4.');
    reviews[0].resolve(reviewOf(GAME_30));
    await flush();
    expect(screen.queryByText(LOADING_TEXT)).toBeNull();
    screen.getByText('Partie 4, coup 3. À toi de trouver mieux que Nd4.');
  });

  it('a move played beside the reviewed line shows the move sentence and the evaluation words', async () => {
    const { analysis, reviews } = mount();
    analysis.load(GAME_30);
    reviews[0].resolve(reviewOf(GAME_30));
    await flush();
    analysis.goToStart();
    analysis.playUci('d2d4');
    await flush();
    expect(screen.getByTestId('free-text').textContent).toBe(
      'Le pion d2 avance en d4. Évaluation : léger avantage aux Blancs.',
    );
    expect(screen.queryByText('Lancer le bilan de la partie')).toBeNull();
  });

  it.each([
    ['the left edge goes to the start', 0, 0],
    ['the right edge goes to the last reviewed ply', 400, 30],
    ['a click goes to the nearest ply', 207, 16],
  ])('on the graph, %s', async (_name, x, ply) => {
    const { analysis, reviews, container } = mount();
    analysis.load(GAME_30);
    reviews[0].resolve(reviewOf(GAME_30));
    await flush();
    const svg = container.querySelector<HTMLElement>('svg[aria-label="Courbe d\'évaluation"]')!;
    vi.spyOn(svg, 'getBoundingClientRect').mockReturnValue({
      left: 0,
      width: 400,
      top: 0,
      height: 84,
    } as DOMRect);
    fireEvent.click(svg, { clientX: x, clientY: 40 });
    expect(analysis.current.value.ply).toBe(ply);
    expect(analysis.current.value.id).toBe(
      analysis.tree.value.getMainlineNodes()[ply - 1]?.id ?? 'root',
    );
  });

  it('without a review offers "Lancer le bilan de la partie", which reviews the main line only', async () => {
    const { analysis, reviews } = mount();
    analysis.playUci('e2e4');
    analysis.playUci('e7e5');
    analysis.goBack();
    analysis.playUci('c7c5');
    await flush();
    screen.getByText('Lance le bilan pour voir la précision de chaque joueur.');
    fireEvent.click(screen.getByText('Lancer le bilan de la partie'));
    await flush();
    expect(reviews).toHaveLength(1);
    expect(analysis.tree.value.getMainlineNodes().map((n) => n.san)).toEqual(['e4', 'e5']);
    expect(analysis.current.value.ply).toBe(0);
  });
});

describe('the panel before any move', () => {
  it('is only the entry card, and the first move brings the full panel', async () => {
    const { analysis } = mount();
    screen.getByText('Que veux-tu analyser ?');
    screen.getByText('Ouvrir un fichier .pgn');
    expect(screen.queryByTestId('analysis-panel')).toBeNull();
    analysis.playUci('g1f3');
    await flush();
    screen.getByTestId('analysis-panel');
    expect(screen.getByText('Erreur suivante').closest('button')!.disabled).toBe(true);
  });

  it('opens the file chosen in its chooser', async () => {
    const { analysis, reviews, saveGames } = mount();
    const chooser = screen.getByTestId('analysis-pgn-chooser') as HTMLInputElement;
    Object.defineProperty(chooser, 'files', {
      value: [pgnFile(GAME_30)],
      configurable: true,
    });
    fireEvent.change(chooser);
    await vi.waitFor(() => expect(reviews).toHaveLength(1));
    expect(analysis.tree.value.getMainlineNodes()).toHaveLength(30);
    expect(saveGames).toHaveBeenCalledWith([
      expect.objectContaining({ mode: 'imported', whiteName: 'Ana', resultLabel: '1-0' }),
    ]);
    // Cleared, so choosing the same file again is reported again.
    expect(chooser.value).toBe('');
  });
});
