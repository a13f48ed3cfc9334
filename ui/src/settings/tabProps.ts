import type { Settings } from '../preferences/settings';

/** What every settings tab is given. */
export interface TabProps {
  settings: Settings;
  updateSettings: (patch: Partial<Settings>) => void;
}
