import { cleanup, fireEvent, render, screen, within } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DiagnosisScreen, type DiagnosisScreenProps } from './DiagnosisScreen';
import { PhaseBar } from './ScanCards';
import { LAST_SCAN_KEY } from './lastScan';
import { chessComRecord } from '../savedGames/chessComSync';
import { resetStoreForTests } from '../platform/store';
import type { ChessComProfile, ChessComScan } from '../server/endpoints';
import { chessComGame, chessComProfile, scanOf } from '../server/testing/chessComFixtures';

const BLUNDER = {
  gameLabel: 'ana_fr contre adversaire3, blitz du 13/10/2026',
  moveNumber: 24,
  playedSan: 'Qc1',
  evalDropPawns: 9.4,
  fenBefore: 'r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3',
  bestUci: 'f1b5',
  playerColor: 'white' as const,
};

function renderScreen(
  profile: ChessComProfile,
  extra: Partial<DiagnosisScreenProps> = {},
  scan: () => Promise<ChessComScan> = async () => scanOf(20),
) {
  const props: DiagnosisScreenProps = {
    serverBase: 'http://127.0.0.1:9',
    notation: 'fr',
    library: [],
    onOpenAnalysis: vi.fn(),
    onPractice: vi.fn(),
    playerName: 'Moi',
    libraryDiagnosis: {
      saveGames: vi.fn(),
      reviewGame: async () => null,
      failureText: () => '',
    },
    deps: {
      fetchProfile: async () => profile,
      scan: vi.fn(scan),
      progress: async () => ({ running: false }),
    },
    ...extra,
  };
  render(<DiagnosisScreen {...props} />);
  fireEvent.click(screen.getByRole('button', { name: 'Chess.com' }));
  return props;
}

async function loadProfile(name = 'ana_fr') {
  const field = screen.getByLabelText('Pseudo Chess.com');
  fireEvent.input(field, { target: { value: name } });
  fireEvent.keyDown(field, { key: 'Enter' });
  return screen.findByTestId('scan-profile');
}

beforeEach(() => {
  localStorage.clear();
  resetStoreForTests();
});
afterEach(cleanup);

describe('DiagnosisScreen', () => {
  it('shows the profile card: title, country, a missing rating as a dash', async () => {
    renderScreen(chessComProfile(0, { ratings: { blitz: 1437, rapid: 1511 }, country: 'fr' }));
    const card = await loadProfile();
    expect(card.textContent).toContain('WCM');
    expect(card.textContent).toContain('[FR]');
    const chips = ['Bullet: —', 'Blitz: 1437', 'Rapide: 1511'];
    for (const chip of chips) expect(within(card).getByText(chip)).toBeTruthy();
    expect(screen.queryByTestId('scan-recent')).toBeNull();
  });

  it('lists the first 12 of 15 recent games, in the order received, with their result colours', async () => {
    const games = Array.from({ length: 15 }, (_, i) =>
      chessComGame(i, { playerWon: [true, false, null][i % 3] as boolean | null }),
    );
    renderScreen(chessComProfile(0, { recentGames: games }));
    await loadProfile();
    const rows = await screen.findAllByTestId('recent-game');
    expect(rows).toHaveLength(12);
    expect(rows[0].textContent).toContain('adversaire0 (1350)');
    expect(rows[11].textContent).toContain('adversaire11');
    const tone = (row: HTMLElement) => within(row).getByText('Victoire par abandon').className;
    expect([tone(rows[0]), tone(rows[1]), tone(rows[2])]).toEqual([
      'text-emerald-400',
      'text-red-400',
      'text-zinc-400',
    ]);
  });

  it('opens "Game Review" with the library record holding the same PGN', async () => {
    const game = chessComGame(4);
    const record = chessComRecord(game);
    const props = renderScreen(chessComProfile(0, { recentGames: [game, chessComGame(5)] }), {
      library: [record],
    });
    await loadProfile();
    const buttons = await screen.findAllByRole('button', { name: 'Game Review' });
    fireEvent.click(buttons[0]);
    fireEvent.click(buttons[1]);
    expect(props.onOpenAnalysis).toHaveBeenNthCalledWith(1, game.pgn, record);
    expect(props.onOpenAnalysis).toHaveBeenNthCalledWith(2, chessComGame(5).pgn, undefined);
  });

  it('runs a diagnosis of 20 games by default, showing the running text meanwhile', async () => {
    let answer: (s: ChessComScan) => void = () => {};
    const props = renderScreen(chessComProfile(0), {}, () => new Promise((ok) => (answer = ok)));
    await loadProfile();
    fireEvent.click(screen.getByRole('button', { name: 'Lancer le Diagnostic (20 parties)' }));
    const busy = screen.getByRole('button', {
      name: 'Analyse Stockfish de 20 parties en cours...',
    }) as HTMLButtonElement;
    expect(busy.disabled).toBe(true);
    expect(props.deps?.scan).toHaveBeenCalledWith('http://127.0.0.1:9', 'Ana_FR', 20);
    answer(scanOf(20, { criticalBlunders: [BLUNDER] }));
    const summary = await screen.findByTestId('scan-summary');
    expect(summary.textContent).toContain(
      "Bilan & Plan d'Entraînement (20 parties analysées • 55\u00a0% de réussite • Précision moyenne 81,4\u00a0%)",
    );
    expect(summary.textContent).toContain('Synthèse du Coach : Ta finale est solide.');
    expect(
      within(summary)
        .getAllByText(/^Priorité #/)
        .map((e) => e.textContent),
    ).toEqual(['Priorité #1', 'Priorité #2', 'Priorité #3']);
  });

  it('shows a stored diagnosis on entry and trains on a critical blunder', () => {
    localStorage.setItem(
      LAST_SCAN_KEY,
      JSON.stringify(scanOf(25, { criticalBlunders: [BLUNDER] })),
    );
    const props = renderScreen(chessComProfile(0));
    const tile = screen.getByTestId('blunder-tile');
    expect(tile.textContent).toContain('Coup 24 : Dc1?? (-9,4 pions)');
    expect(tile.textContent).toContain('Meilleur coup Stockfish : Le fou f1 va en b5');
    fireEvent.click(within(tile).getByRole('button', { name: "S'entraîner sur cette position" }));
    expect(props.onPractice).toHaveBeenCalledWith(BLUNDER);
    expect(screen.getByTestId('scan-time').textContent).toMatch(/impulsivité.*2.*Zeitnot.*1/s);
  });

  it.each([
    [80, 'emerald'],
    [79.9, 'amber'],
    [68, 'amber'],
    [67.9, 'red'],
    [0, 'red'],
  ])('draws a phase at %s%% in %s', (accuracy, tone) => {
    render(<PhaseBar label="Ouverture (coups 1–10)" accuracy={accuracy} blunders={2} />);
    const bar = screen.getByTestId('phase-bar');
    expect(bar.querySelector('[data-tone]')?.getAttribute('data-tone')).toBe(tone);
    expect(bar.textContent).toContain('(2 gaffes)');
  });
});
