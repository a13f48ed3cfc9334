// The settings screen's tabs and the value texts its controls show.
import type { AiMode, Settings } from '../preferences/settings';
import { percentText } from '../common/percentText';

export type SettingsTab = 'board' | 'game' | 'sound' | 'coach' | 'data';

export const SETTINGS_TABS: readonly { id: SettingsTab; label: string }[] = [
  { id: 'board', label: 'Échiquier' },
  { id: 'game', label: 'Partie' },
  { id: 'sound', label: 'Son' },
  { id: 'coach', label: 'Coach IA' },
  { id: 'data', label: 'Données' },
];

export const animationText = (ms: number): string => (ms === 0 ? 'aucune' : `${ms} ms`);
export const eloText = (elo: number): string => `${elo} Elo`;
export const volumeText = (volume: number): string => percentText(Math.round(volume * 100), 0);

export const NOTATION_OPTIONS: readonly { value: Settings['notation']; label: string }[] = [
  { value: 'fr', label: 'Française (Cf3, Fxc6)' },
  { value: 'en', label: 'Anglaise (Nf3, Bxc6)' },
];

export const BOT_DELAY_OPTIONS: readonly { value: number; label: string }[] = [
  { value: 0, label: 'Immédiate' },
  { value: 700, label: 'Naturelle' },
  { value: 1600, label: 'Posée' },
];

export const AI_MODE_OPTIONS: readonly { value: AiMode; label: string }[] = [
  { value: 'server_dave', label: 'Le serveur PawnForge (recommandé)' },
  { value: 'local_ollama', label: 'Ollama installé sur ce PC' },
  { value: 'byok_cloud', label: 'Ma clé API (OpenAI, Groq, OpenRouter...)' },
  { value: 'disabled', label: 'Personne, uniquement Stockfish' },
];

/** The server field's text as the setting: an emptied field means the automatic address. */
export const serverUrlFromField = (text: string): string | null =>
  text.trim() === '' ? null : text;

export const PROJECT_ADDRESS = 'https://pawnforge.app';
