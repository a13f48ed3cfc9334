// Saved-game records come from outside: the store file, a backup, the companion server. Each is
// checked where it enters, so one bad record never reaches a screen.
import type { GameMode, PlayerResult, SavedGame } from './library';

const MODES: ReadonlySet<unknown> = new Set<GameMode>([
  'bot',
  'multiplayer',
  'chesscom',
  'imported',
]);
const RESULTS: ReadonlySet<unknown> = new Set<PlayerResult>(['win', 'loss', 'draw']);
const COLORS: ReadonlySet<unknown> = new Set(['white', 'black']);

const isText = (v: unknown): v is string => typeof v === 'string';
const isNumber = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);
const isObject = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);

/** Fields every row reads, with what to show when a record lacks a usable value. */
const SHOWN_TEXTS = {
  whiteName: 'Blancs',
  blackName: 'Noirs',
  resultLabel: '',
  playedAt: '',
} as const;

type Optional =
  | 'playerResult'
  | 'playerColor'
  | 'inProgress'
  | 'bot'
  | 'openingName'
  | 'accuracy'
  | 'event'
  | 'clock';

const isMs = (v: unknown) => isNumber(v) && v >= 0;

/** Whether an optional field holds a value of its kind. */
const OPTIONAL_CHECKS: Record<Optional, (v: unknown) => boolean> = {
  playerResult: (v) => RESULTS.has(v),
  playerColor: (v) => COLORS.has(v),
  inProgress: (v) => typeof v === 'boolean',
  bot: (v) => isObject(v) && isNumber(v.elo) && isText(v.playstyle),
  openingName: isText,
  accuracy: (v) => isObject(v) && isNumber(v.white) && isNumber(v.black),
  event: isText,
  clock: (v) =>
    isObject(v) && Number.isInteger(v.timeIdx) && isMs(v.timeIdx) && isMs(v.white) && isMs(v.black),
};
const OPTIONAL_FIELDS = Object.keys(OPTIONAL_CHECKS) as Optional[];

/**
 * Whether a value can enter the library at all: an object with a text `id` and a text `pgn`.
 * Such entries are stored as they come (a restored backup's copies replace the library's); what
 * a screen may show of them is `readSavedGame`'s answer.
 */
export function isStorableGame(value: unknown): value is Record<string, unknown> & SavedGame {
  return isObject(value) && isText(value.id) && isText(value.pgn);
}

/** Every field of a storable record already of its kind: the common case, checked without copying. */
function isSound(v: Record<string, unknown>): boolean {
  return (
    MODES.has(v.mode) &&
    isNumber(v.timestamp) &&
    isText(v.whiteName) &&
    isText(v.blackName) &&
    isText(v.resultLabel) &&
    isText(v.playedAt) &&
    (v.playerResult === undefined || RESULTS.has(v.playerResult)) &&
    (v.playerColor === undefined || COLORS.has(v.playerColor)) &&
    (v.inProgress === undefined || typeof v.inProgress === 'boolean') &&
    (v.bot === undefined || OPTIONAL_CHECKS.bot(v.bot)) &&
    (v.openingName === undefined || isText(v.openingName)) &&
    (v.accuracy === undefined || OPTIONAL_CHECKS.accuracy(v.accuracy)) &&
    (v.event === undefined || isText(v.event)) &&
    (v.clock === undefined || OPTIONAL_CHECKS.clock(v.clock))
  );
}

/**
 * The record as the interface may show it, or null when it cannot be one (not storable, or no
 * known `mode`). A sound record comes back as it is; one whose other fields are of the wrong kind
 * comes back as a copy with those fields mended (names, labels) or left out (optional fields).
 * The value given is never changed.
 */
export function readSavedGame(value: unknown): SavedGame | null {
  if (!isStorableGame(value) || !MODES.has(value.mode)) return null;
  if (isSound(value)) return value;
  const copy: Record<string, unknown> = { ...value };
  if (!isNumber(copy.timestamp)) copy.timestamp = 0;
  for (const [field, shown] of Object.entries(SHOWN_TEXTS)) {
    if (!isText(copy[field])) copy[field] = shown;
  }
  for (const field of OPTIONAL_FIELDS) {
    if (copy[field] !== undefined && !OPTIONAL_CHECKS[field](copy[field])) delete copy[field];
  }
  return copy as unknown as SavedGame;
}

// Records are never changed in place, so a record found sound once stays sound: the library's
// 20,000 records are checked once, not on every write.
const soundRecords = new WeakSet<object>();

/**
 * The showable records of a list, in order. Returns the list itself when every record is sound,
 * so a library of good games costs no copy.
 */
export function validSavedGames(list: readonly unknown[]): readonly SavedGame[] {
  let out: SavedGame[] | null = null;
  for (let i = 0; i < list.length; i++) {
    const value = list[i];
    let record: SavedGame | null;
    if (typeof value === 'object' && value !== null && soundRecords.has(value)) {
      record = value as SavedGame;
    } else {
      record = readSavedGame(value);
      if (record !== null && record === value) soundRecords.add(record);
    }
    if (out === null && record !== null && record === value) continue;
    out ??= list.slice(0, i) as SavedGame[];
    if (record) out.push(record);
  }
  return out ?? (list as readonly SavedGame[]);
}
