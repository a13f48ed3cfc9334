// The settings as a signal, with the server address they give; every change is stored at once.
import { computed, signal, type ReadonlySignal } from '@preact/signals';
import { effectiveServerUrl } from '../server/client';
import { loadSettings, resetToDefaults, saveSettings, type Settings } from './settings';

export interface SettingsStore {
  settings: ReadonlySignal<Settings>;
  /** The companion server address in use: `serverUrl`, else the automatic one. */
  serverBase: ReadonlySignal<string>;
  updateSettings(patch: Partial<Settings>): void;
  /** "Réglages par défaut": keeps the profile fields. */
  resetSettings(): void;
}

export function createSettingsStore(): SettingsStore {
  const settings = signal<Settings>(loadSettings());
  const serverBase = computed(() => effectiveServerUrl(settings.value.serverUrl));
  const setSettings = (next: Settings) => {
    settings.value = next;
    saveSettings(next);
  };
  return {
    settings,
    serverBase,
    updateSettings(patch) {
      setSettings({ ...settings.value, ...patch });
    },
    resetSettings() {
      setSettings(resetToDefaults(settings.value));
    },
  };
}
