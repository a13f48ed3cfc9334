import type { Notation } from '../chess/notation';

/** What a board screen's provisional side panel receives: its controller and the moves shown. */
export interface PanelSlotProps<C> {
  controller: C;
  sans: readonly string[];
  notation: Notation;
}
