// Keys of the board screens. Arrows and Home/End step through a game (analysis), F turns the
// board and "?" shows the list; nothing happens while the player types in a field.

export type Step = 'start' | 'back' | 'forward' | 'end';
export type BoardKeyAction = Step | 'flip' | 'help';

const KEYS: Record<string, BoardKeyAction> = {
  ArrowLeft: 'back',
  ArrowRight: 'forward',
  ArrowUp: 'start',
  ArrowDown: 'end',
  Home: 'start',
  End: 'end',
  f: 'flip',
  F: 'flip',
  '?': 'help',
};

/** The keys as the help card lists them. */
export const BOARD_KEY_HELP: readonly [keys: string, what: string][] = [
  ['← →', 'Coup précédent, coup suivant'],
  ['↑ ou Début', 'Début de la partie'],
  ['↓ ou Fin', 'Fin de la partie'],
  ['F', "Retourner l'échiquier"],
  ['Ctrl+V', 'Analyser un PGN ou une position FEN copiés'],
  ['?', 'Afficher cette aide'],
];

function typing(target: EventTarget | null): boolean {
  const t = target as HTMLElement | null;
  if (!t || typeof t.tagName !== 'string') return false;
  return (
    t.tagName === 'INPUT' ||
    t.tagName === 'TEXTAREA' ||
    t.tagName === 'SELECT' ||
    t.isContentEditable
  );
}

/**
 * What a key press asks of a board screen, or null: keys typed into a field, with Ctrl, Alt
 * or Meta held, and stepping keys where a screen has no steps, ask nothing.
 */
export function boardKeyAction(
  e: Pick<KeyboardEvent, 'key' | 'target' | 'ctrlKey' | 'altKey' | 'metaKey'>,
  canStep: boolean,
): BoardKeyAction | null {
  if (e.ctrlKey || e.altKey || e.metaKey || typing(e.target)) return null;
  const action = KEYS[e.key] ?? null;
  if (action === null) return null;
  if (action !== 'flip' && action !== 'help' && !canStep) return null;
  return action;
}
