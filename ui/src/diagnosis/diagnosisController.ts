// The diagnosis screen's state: the name looked up, its profile, the scan shown and its progress.
import { signal, type Signal } from '@preact/signals';
import {
  fetchChessComProfile,
  scanChessComGames,
  type ChessComProfile,
  type ChessComScan,
} from '../server/endpoints';
import { failureText } from '../common/failureText';
import { fetchScanProgress, type ScanProgress } from '../server/scanProgress';
import { DEFAULT_GAME_COUNT, PROFILE_GAME_LIMIT } from './diagnosisRules';
import { loadLastScan, readScan, saveLastScan } from './lastScan';

export const SERVER_UNREACHABLE =
  'Serveur PawnForge injoignable. Vérifie son adresse dans les paramètres.';
const PROGRESS_EVERY_MS = 500;

export interface DiagnosisDeps {
  serverBase(): string;
  /** The linked account's name, the name field's first value. */
  linkedName?: string;
  fetchProfile?: typeof fetchChessComProfile;
  scan?: typeof scanChessComGames;
  progress?: typeof fetchScanProgress;
  progressEveryMs?: number;
}

export class DiagnosisController {
  readonly typedName: Signal<string>;
  readonly gameCount = signal(DEFAULT_GAME_COUNT);
  readonly profile = signal<ChessComProfile | null>(null);
  readonly loading = signal(false);
  readonly diagnosing = signal(false);
  readonly error = signal<string | null>(null);
  readonly scan = signal<ChessComScan | null>(loadLastScan());
  readonly progress = signal<ScanProgress | null>(null);

  // Bumped by every profile load: a diagnosis started before it is stored but not shown.
  private shownGeneration = 0;
  private profileRequest = 0;
  private alive = true;
  private pollTimer: ReturnType<typeof setTimeout> | null = null;

  constructor(private readonly deps: DiagnosisDeps) {
    this.typedName = signal(typeof deps.linkedName === 'string' ? deps.linkedName : '');
  }

  /** "Charger le Profil & Parties" and Enter in the name field. */
  loadChessComProfile = async (): Promise<void> => {
    const name = this.typedName.peek();
    if (name.trim() === '') return;
    const request = ++this.profileRequest;
    this.shownGeneration += 1;
    this.loading.value = true;
    this.error.value = null;
    this.scan.value = null;
    try {
      const fetch = this.deps.fetchProfile ?? fetchChessComProfile;
      const profile = await fetch(this.deps.serverBase(), name, PROFILE_GAME_LIMIT);
      if (this.alive && request === this.profileRequest) this.profile.value = profile;
    } catch (e) {
      if (this.alive && request === this.profileRequest)
        this.error.value =
          failureText(e, SERVER_UNREACHABLE) || 'Impossible de charger ce profil Chess.com.';
    } finally {
      if (this.alive && request === this.profileRequest) this.loading.value = false;
    }
  };

  /** "Lancer le Diagnostic": the loaded profile's name, else the typed one. */
  runDiagnosis = async (): Promise<void> => {
    const name = (this.profile.peek()?.username ?? this.typedName.peek()).trim();
    if (name === '' || this.diagnosing.peek()) return;
    const generation = this.shownGeneration;
    const base = this.deps.serverBase();
    this.diagnosing.value = true;
    this.error.value = null;
    this.progress.value = null;
    this.watchProgress(base, name);
    try {
      const scan = this.deps.scan ?? scanChessComGames;
      const result = readScan(await scan(base, name, this.gameCount.peek()));
      if (!result) throw new Error('');
      // Stored even when the screen was left: the next visit shows it.
      saveLastScan(result);
      if (this.alive && generation === this.shownGeneration) this.scan.value = result;
    } catch (e) {
      if (this.alive)
        this.error.value =
          failureText(e, SERVER_UNREACHABLE) || 'Échec du diagnostic multi-parties.';
    } finally {
      this.stopProgress();
      if (this.alive) {
        this.diagnosing.value = false;
        this.progress.value = null;
      }
    }
  };

  private watchProgress(base: string, name: string): void {
    const read = this.deps.progress ?? fetchScanProgress;
    const every = this.deps.progressEveryMs ?? PROGRESS_EVERY_MS;
    const tick = async () => {
      try {
        const seen = await read(base, name);
        if (this.pollTimer !== null && seen.running) this.progress.value = seen;
      } catch {
        // A missed reading only delays the next one.
      }
      if (this.pollTimer !== null) this.pollTimer = setTimeout(() => void tick(), every);
    };
    this.pollTimer = setTimeout(() => void tick(), every);
  }

  private stopProgress(): void {
    if (this.pollTimer !== null) clearTimeout(this.pollTimer);
    this.pollTimer = null;
  }

  dispose(): void {
    this.alive = false;
    this.stopProgress();
  }
}
