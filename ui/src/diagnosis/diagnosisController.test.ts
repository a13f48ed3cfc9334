import { beforeEach, describe, expect, it, vi } from 'vitest';
import { DiagnosisController, type DiagnosisDeps } from './diagnosisController';
import { LAST_SCAN_KEY } from './lastScan';
import { resetStoreForTests } from '../platform/store';
import type { ChessComScan } from '../server/endpoints';
import type { ScanProgress } from '../server/scanProgress';
import { chessComProfile, scanOf } from '../server/testing/chessComFixtures';

function controller(deps: Partial<DiagnosisDeps> = {}) {
  const scans: { name: string; count: number }[] = [];
  const profiles: { name: string; limit: number }[] = [];
  const ctl = new DiagnosisController({
    serverBase: () => 'http://127.0.0.1:9',
    fetchProfile: async (_base, name, limit = 20) => {
      profiles.push({ name, limit });
      return chessComProfile(3, { username: 'Ana_FR' });
    },
    scan: async (_base, name, count = 25) => {
      scans.push({ name, count });
      return scanOf(count);
    },
    progress: async () => ({ running: false }),
    ...deps,
  });
  return { ctl, scans, profiles };
}

const stored = () => JSON.parse(localStorage.getItem(LAST_SCAN_KEY) ?? 'null') as unknown;

beforeEach(() => {
  localStorage.clear();
  resetStoreForTests();
});

describe('DiagnosisController', () => {
  it('shows the stored diagnosis at once, without any request', () => {
    localStorage.setItem(LAST_SCAN_KEY, JSON.stringify(scanOf(25)));
    const fetchProfile = vi.fn();
    const scan = vi.fn();
    const { ctl } = controller({ fetchProfile, scan });
    expect(ctl.scan.value?.gamesAnalyzed).toBe(25);
    expect([fetchProfile, scan].map((f) => f.mock.calls.length)).toEqual([0, 0]);
  });

  it.each([
    ['not JSON', '{oops'],
    ['not a scan', '{"hello":1}'],
  ])('shows nothing for a stored value that is %s', (_, text) => {
    localStorage.setItem(LAST_SCAN_KEY, text);
    expect(controller().ctl.scan.value).toBeNull();
  });

  it('fills what an older stored scan lacks, so the screen can draw it', () => {
    localStorage.setItem(LAST_SCAN_KEY, JSON.stringify({ gamesAnalyzed: 5 }));
    const scan = controller().ctl.scan.value!;
    expect(scan.criticalBlunders).toEqual([]);
    expect(scan.phaseAccuracy).toEqual({ opening: 0, middlegame: 0, endgame: 0 });
  });

  it('starts with the linked name, loads 25 recent games and hides the shown scan', async () => {
    localStorage.setItem(LAST_SCAN_KEY, JSON.stringify(scanOf(25)));
    const { ctl, profiles } = controller({ linkedName: 'Ana_FR' });
    expect(ctl.typedName.value).toBe('Ana_FR');
    await ctl.loadChessComProfile();
    expect(profiles).toEqual([{ name: 'Ana_FR', limit: 25 }]);
    expect(ctl.profile.value?.username).toBe('Ana_FR');
    expect(ctl.scan.value).toBeNull();
    expect(stored()).toMatchObject({ gamesAnalyzed: 25 });
  });

  it('asks for 20 games until a count is chosen, then stores the new scan in place of the old', async () => {
    localStorage.setItem(LAST_SCAN_KEY, JSON.stringify(scanOf(50)));
    const { ctl, scans } = controller();
    await ctl.loadChessComProfile(); // blank name: nothing happens
    ctl.typedName.value = '  bob  ';
    await ctl.runDiagnosis();
    ctl.gameCount.value = 10;
    await ctl.runDiagnosis();
    expect(scans).toEqual([
      { name: 'bob', count: 20 },
      { name: 'bob', count: 10 },
    ]);
    expect(ctl.scan.value?.gamesAnalyzed).toBe(10);
    expect(stored()).toMatchObject({ gamesAnalyzed: 10 });
  });

  it('diagnoses the loaded profile’s name rather than what was typed since', async () => {
    const { ctl, scans } = controller();
    ctl.typedName.value = 'ana_fr';
    await ctl.loadChessComProfile();
    ctl.typedName.value = 'quelqu_un';
    await ctl.runDiagnosis();
    expect(scans[0].name).toBe('Ana_FR');
  });

  it.each([
    [
      'profile',
      'the server’s text',
      new Error('Profil Chess.com "x" introuvable.'),
      'Profil Chess.com "x" introuvable.',
    ],
    ['profile', 'no text', new Error(''), 'Impossible de charger ce profil Chess.com.'],
    ['scan', 'the server’s text', new Error('Chess.com ne répond pas'), 'Chess.com ne répond pas'],
    ['scan', 'no text', new Error(''), 'Échec du diagnostic multi-parties.'],
    [
      'scan',
      'a network failure',
      new TypeError('Failed to fetch'),
      'Serveur PawnForge injoignable. Vérifie son adresse dans les paramètres.',
    ],
  ] as const)('a %s failure with %s reads %j', async (call, _, failure, message) => {
    const fail = () => Promise.reject(failure);
    const { ctl } = controller(call === 'profile' ? { fetchProfile: fail } : { scan: fail });
    ctl.typedName.value = 'x';
    await (call === 'profile' ? ctl.loadChessComProfile() : ctl.runDiagnosis());
    expect(ctl.error.value).toBe(message);
    expect([ctl.loading.value, ctl.diagnosing.value]).toEqual([false, false]);
  });

  it('stores a scan that arrives after another profile was loaded, without showing it', async () => {
    let answer: (s: ChessComScan) => void = () => {};
    const { ctl } = controller({ scan: () => new Promise((ok) => (answer = ok)) });
    ctl.typedName.value = 'ana_fr';
    const running = ctl.runDiagnosis();
    await ctl.loadChessComProfile();
    answer(scanOf(7));
    await running;
    expect(ctl.scan.value).toBeNull();
    expect(stored()).toMatchObject({ gamesAnalyzed: 7 });
  });

  it('follows the server’s progress while the diagnosis runs, then forgets it', async () => {
    let answer: (s: ChessComScan) => void = () => {};
    const readings: ScanProgress[] = [
      { running: true, stage: 'fetch', gamesDone: 0, gamesTotal: 0 },
      { running: true, stage: 'analyse', gamesDone: 4, gamesTotal: 10 },
    ];
    const progress = vi.fn(async () => readings.shift() ?? readings[0] ?? { running: false });
    const { ctl } = controller({
      scan: () => new Promise((ok) => (answer = ok)),
      progress: progress as DiagnosisDeps['progress'],
      progressEveryMs: 5,
    });
    ctl.typedName.value = 'ana_fr';
    const running = ctl.runDiagnosis();
    expect(ctl.diagnosing.value).toBe(true);
    await vi.waitFor(() => expect(ctl.progress.value).toMatchObject({ gamesDone: 4 }));
    expect(progress).toHaveBeenCalledWith('http://127.0.0.1:9', 'ana_fr');
    answer(scanOf(10));
    await running;
    const calls = progress.mock.calls.length;
    await new Promise((r) => setTimeout(r, 30));
    expect(progress.mock.calls.length).toBe(calls);
    expect([ctl.progress.value, ctl.diagnosing.value]).toEqual([null, false]);
  });
});
