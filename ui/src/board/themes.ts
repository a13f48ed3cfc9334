// Square colours of the board, in the order the settings panel offers them.
export interface BoardTheme {
  id: string;
  label: string;
  light: string;
  dark: string;
}

export const BOARD_THEMES: readonly BoardTheme[] = [
  { id: 'emerald', label: 'Émeraude', light: '#ebefd8', dark: '#4c8465' },
  { id: 'classic_wood', label: 'Bois', light: '#f0d9b5', dark: '#b58863' },
  { id: 'slate', label: 'Ardoise', light: '#dce4ee', dark: '#4b5c73' },
  { id: 'obsidian', label: 'Obsidienne', light: '#dcdce0', dark: '#42424a' },
  { id: 'ocean', label: 'Océan', light: '#dbeaf5', dark: '#4a7fa5' },
  { id: 'violet', label: 'Violet', light: '#e9e2f2', dark: '#7a62a3' },
  { id: 'rose', label: 'Rose', light: '#f6e4e6', dark: '#b8717f' },
];

/** Unknown ids show the first theme. */
export function boardThemeById(id: unknown): BoardTheme {
  return BOARD_THEMES.find((t) => t.id === id) ?? BOARD_THEMES[0];
}
