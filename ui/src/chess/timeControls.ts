export interface TimeControl {
  label: string;
  initialSeconds: number;
  incrementSeconds: number;
}

/** Indexed by the settings' `botTimeIdx` and `mpTimeIdx`; 0 initial seconds means no clock. */
export const TIME_CONTROLS: readonly TimeControl[] = [
  { label: 'Sans pendule', initialSeconds: 0, incrementSeconds: 0 },
  { label: 'Bullet 1+0', initialSeconds: 60, incrementSeconds: 0 },
  { label: 'Blitz 3+2', initialSeconds: 180, incrementSeconds: 2 },
  { label: 'Blitz 5+0', initialSeconds: 300, incrementSeconds: 0 },
  { label: 'Rapide 10+0', initialSeconds: 600, incrementSeconds: 0 },
];

/** The controls a room can be created with (those that have a clock). */
export const CLOCKED_TIME_INDEXES: readonly number[] = [1, 2, 3, 4];
