import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DiagnosisScreen, type DiagnosisScreenProps } from './DiagnosisScreen';
import { LAST_LIBRARY_SCAN_KEY } from './lastLibraryScan';
import { LAST_SCAN_KEY } from './lastScan';
import type { GameReview } from '../chess/review';
import type { SavedGame } from '../savedGames/library';
import { resetStoreForTests } from '../platform/store';
import { scanOf } from '../server/testing/chessComFixtures';

const GAME: SavedGame = {
  id: 'bot_1',
  timestamp: 1,
  playedAt: '01/03/2026 10:00:00',
  mode: 'bot',
  whiteName: 'Moi',
  blackName: 'Bot 1200',
  resultLabel: 'Victoire',
  playerResult: 'win',
  playerColor: 'white',
  pgn: '1. e4 e5 *',
};

function renderScreen(extra: Partial<DiagnosisScreenProps> = {}) {
  const props: DiagnosisScreenProps = {
    serverBase: 'http://127.0.0.1:9',
    notation: 'fr',
    library: [GAME],
    onOpenAnalysis: vi.fn(),
    onPractice: vi.fn(),
    playerName: 'Moi',
    libraryDiagnosis: {
      saveGames: vi.fn(),
      reviewGame: () => new Promise<GameReview | null>(() => {}),
      failureText: () => '',
    },
    ...extra,
  };
  render(<DiagnosisScreen {...props} />);
  return props;
}

beforeEach(() => {
  localStorage.clear();
  resetStoreForTests();
});
afterEach(cleanup);

describe('DiagnosisScreen, library source', () => {
  it.each([
    [undefined, 'Bibliothèque'],
    ['ana_fr', 'Chess.com'],
  ])('with linked account %s it opens on %s', (linkedName, pressed) => {
    renderScreen({ linkedName });
    expect(screen.getByRole('button', { name: pressed }).getAttribute('aria-pressed')).toBe('true');
  });

  it('shows each source’s last diagnosis at once, with the unreadable games counted', () => {
    localStorage.setItem(
      LAST_LIBRARY_SCAN_KEY,
      JSON.stringify({ ...scanOf(7), unreadable: 2, gameIds: ['bot_1', 'gone'] }),
    );
    localStorage.setItem(LAST_SCAN_KEY, JSON.stringify(scanOf(25)));
    const props = renderScreen();
    expect(screen.getByTestId('scan-summary').textContent).toContain('7 parties analysées');
    expect(screen.getByTestId('library-unreadable').textContent).toBe(
      '2 partie(s) illisible(s) ignorée(s).',
    );
    // The tiles list the games still in the library, without ratings.
    const tiles = screen.getAllByTestId('recent-game');
    expect(tiles).toHaveLength(1);
    expect(tiles[0].textContent).toContain('Moi contre Bot 1200');
    fireEvent.click(screen.getByRole('button', { name: 'Game Review' }));
    expect(props.onOpenAnalysis).toHaveBeenCalledWith(GAME.pgn, GAME);

    fireEvent.click(screen.getByRole('button', { name: 'Chess.com' }));
    expect(screen.getByTestId('scan-summary').textContent).toContain('25 parties analysées');
  });

  it('shows the progress and "Arrêter" while a run goes on', async () => {
    renderScreen();
    fireEvent.click(screen.getByRole('button', { name: 'Lancer le Diagnostic (20 parties)' }));
    await screen.findByText('Parties analysées : 0 / 1');
    expect(screen.getByRole('button', { name: 'Tout revoir' })).toHaveProperty('disabled', true);
    fireEvent.click(screen.getByRole('button', { name: 'Arrêter' }));
    await screen.findByRole('button', { name: 'Arrêt après cette partie...' });
  });
});
