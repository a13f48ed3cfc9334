// The settings record with its defaults, the avatar tables, and loading and saving.
import type { ChessComProfile } from '../server/endpoints';
import { readValue, writeValue } from '../platform/store';

export const SETTINGS_KEY = 'pawnforge_settings_v1';

/** The linked Chess.com account: the profile reply without its games, plus the sync time. */
// (Omit would drop the named fields next to the record's index signature.)
export type ChessComLink = Pick<ChessComProfile, 'username' | 'avatar' | 'title' | 'country'> & {
  ratings: ChessComProfile['ratings'];
  syncedAt: number;
  [field: string]: unknown;
};

export type AiMode = 'server_dave' | 'local_ollama' | 'byok_cloud' | 'disabled';

export interface Settings {
  name: string;
  avatar: string;
  avatarColor: string;
  bio: string;
  favoriteOpening: string;
  shareChessCom: boolean;
  chesscom: ChessComLink | null;
  boardTheme: string;
  coordinates: boolean;
  showDests: boolean;
  highlightLastMove: boolean;
  animationMs: number;
  notation: 'fr' | 'en';
  botElo: number;
  botPlaystyle: string;
  botTimeIdx: number;
  mpTimeIdx: number;
  botDelayMs: number;
  showEvalInMatch: boolean;
  autoQueen: boolean;
  confirmResign: boolean;
  showBotChat: boolean;
  showEngineArrows: boolean;
  /** "Bilan" of a game: the quick pass alone, or refined by the deep pass. */
  reviewBudget: 'quick' | 'deep';
  /** Engine lines shown in the "Moteur" tab, 1 to 5. */
  engineLines: number;
  muted: boolean;
  volume: number;
  serverUrl: string | null;
  aiMode: AiMode;
  localOllamaUrl: string;
  localModel: string;
  byokBaseUrl: string;
  byokModel: string;
}

export const DEFAULT_SETTINGS: Readonly<Settings> = Object.freeze({
  name: 'Joueur',
  avatar: 'knight',
  avatarColor: 'amber',
  bio: '',
  favoriteOpening: '',
  shareChessCom: true,
  chesscom: null,
  boardTheme: 'emerald',
  coordinates: true,
  showDests: true,
  highlightLastMove: true,
  animationMs: 150,
  notation: 'fr',
  botElo: 1400,
  botPlaystyle: 'human_balanced',
  botTimeIdx: 0,
  mpTimeIdx: 2,
  botDelayMs: 700,
  showEvalInMatch: true,
  autoQueen: false,
  confirmResign: true,
  showBotChat: true,
  showEngineArrows: true,
  reviewBudget: 'deep',
  engineLines: 3,
  muted: false,
  volume: 0.8,
  serverUrl: null,
  aiMode: 'server_dave',
  localOllamaUrl: 'http://127.0.0.1:11434',
  localModel: 'qwen3.5:9b',
  byokBaseUrl: 'https://api.openai.com/v1',
  byokModel: 'gpt-4o-mini',
});

/** Kept by "Réglages par défaut"; every other field goes back to its default. */
export const PROFILE_FIELDS = [
  'name',
  'avatar',
  'avatarColor',
  'bio',
  'favoriteOpening',
  'chesscom',
] as const satisfies readonly (keyof Settings)[];

/** In the order the profile screen offers them. */
export const AVATAR_IDS = [
  'knight',
  'crown',
  'shield',
  'swords',
  'flame',
  'zap',
  'rocket',
  'star',
  'ghost',
  'cat',
] as const;
export type AvatarId = (typeof AVATAR_IDS)[number];

export interface AvatarColor {
  id: string;
  background: string;
  foreground: string;
}

export const AVATAR_COLORS: readonly AvatarColor[] = [
  { id: 'amber', background: '#f59e0b', foreground: '#09090b' },
  { id: 'emerald', background: '#10b981', foreground: '#09090b' },
  { id: 'sky', background: '#0ea5e9', foreground: '#09090b' },
  { id: 'violet', background: '#8b5cf6', foreground: '#ffffff' },
  { id: 'rose', background: '#f43f5e', foreground: '#ffffff' },
  { id: 'slate', background: '#64748b', foreground: '#ffffff' },
];

/** Unknown ids show the knight. */
export function avatarIdOf(id: unknown): AvatarId {
  return (AVATAR_IDS as readonly unknown[]).includes(id) ? (id as AvatarId) : 'knight';
}

/** Unknown ids show amber. */
export function avatarColorOf(id: unknown): AvatarColor {
  return AVATAR_COLORS.find((c) => c.id === id) ?? AVATAR_COLORS[0];
}

/** The name shown and sent: trimmed, "Joueur" when blank. */
export function displayName(settings: Pick<Settings, 'name'>): string {
  const name = typeof settings.name === 'string' ? settings.name.trim() : '';
  return name || 'Joueur';
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

/** The defaults overlaid with the stored record; stored fields unknown here are kept. */
export function loadSettings(): Settings {
  const stored = readValue<unknown>(SETTINGS_KEY);
  return isRecord(stored)
    ? ({ ...DEFAULT_SETTINGS, ...stored } as Settings)
    : { ...DEFAULT_SETTINGS };
}

/** Writes the whole record; a refused write leaves it in memory only. */
export function saveSettings(settings: Settings): boolean {
  return writeValue(SETTINGS_KEY, settings);
}

/** "Réglages par défaut": the profile fields stay, everything else returns to its default. */
export function resetToDefaults(settings: Settings): Settings {
  const next: Settings = { ...DEFAULT_SETTINGS };
  for (const field of PROFILE_FIELDS)
    (next as unknown as Record<string, unknown>)[field] = settings[field];
  return next;
}
