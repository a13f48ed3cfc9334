// Laying the settings of a backup file over the current ones: a field the file gives with a
// value this program cannot use keeps its current value instead.
import { PLAYSTYLES } from '../bot/playstyles';
import { TIME_CONTROLS } from '../play/timeControls';
import type { Settings } from './settings';

type Check = (value: unknown) => boolean;

const text: Check = (v) => typeof v === 'string';
const flag: Check = (v) => typeof v === 'boolean';
const numberIn =
  (min: number, max: number): Check =>
  (v) =>
    typeof v === 'number' && Number.isFinite(v) && v >= min && v <= max;
const integerIn =
  (min: number, max: number): Check =>
  (v) =>
    Number.isInteger(v) && numberIn(min, max)(v);
const oneOf =
  (...values: readonly unknown[]): Check =>
  (v) =>
    values.includes(v);
const isRecord = (v: unknown): v is Record<string, unknown> =>
  v !== null && typeof v === 'object' && !Array.isArray(v);

const FIELD_CHECKS: Record<keyof Settings, Check> = {
  name: text,
  avatar: text,
  avatarColor: text,
  bio: text,
  favoriteOpening: text,
  shareChessCom: flag,
  chesscom: (v) => v === null || (isRecord(v) && typeof v.username === 'string'),
  boardTheme: text,
  coordinates: flag,
  showDests: flag,
  highlightLastMove: flag,
  animationMs: integerIn(0, 400),
  notation: oneOf('fr', 'en'),
  botElo: integerIn(400, 3000),
  botPlaystyle: oneOf(...PLAYSTYLES.map((p) => p.id)),
  botTimeIdx: integerIn(0, TIME_CONTROLS.length - 1),
  mpTimeIdx: integerIn(1, TIME_CONTROLS.length - 1),
  botDelayMs: oneOf(0, 700, 1600),
  showEvalInMatch: flag,
  autoQueen: flag,
  confirmResign: flag,
  showBotChat: flag,
  showEngineArrows: flag,
  reviewBudget: oneOf('quick', 'deep'),
  engineLines: integerIn(1, 5),
  muted: flag,
  volume: numberIn(0, 1),
  serverUrl: (v) => v === null || typeof v === 'string',
  aiMode: oneOf('server_dave', 'local_ollama', 'byok_cloud', 'disabled'),
  localOllamaUrl: text,
  localModel: text,
  byokBaseUrl: text,
  byokModel: text,
};

/** True when `value` is one this program can use for the settings field `field`. */
export function isUsableSetting(field: string, value: unknown): boolean {
  const check = (FIELD_CHECKS as Record<string, Check | undefined>)[field];
  return check ? check(value) : true;
}

/**
 * The current settings overlaid field by field with a backup's `settings` object (anything
 * else overlays nothing). Fields missing from the backup, and fields whose value does not fit,
 * keep their current value; fields this version does not know are taken as they are.
 */
export function overlayBackupSettings(current: Settings, fromBackup: unknown): Settings {
  if (!isRecord(fromBackup)) return current;
  const next: Record<string, unknown> = { ...current };
  for (const [field, value] of Object.entries(fromBackup)) {
    if (isUsableSetting(field, value)) next[field] = value;
  }
  return next as unknown as Settings;
}
