// Laying the settings of a backup file over the current ones: a field the file gives with a
// value this program cannot use keeps its current value instead.
import { PLAYSTYLES } from '../bot/playstyles';
import { TIME_CONTROLS } from '../chess/timeControls';
import type { Settings } from './settings';

type Check = (value: unknown) => boolean;

const textUpTo =
  (max: number): Check =>
  (v) =>
    typeof v === 'string' && v.length <= max;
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

const MAX_ADDRESS_LENGTH = 2048;

/** An http or https address: the only kind a backup may point the program to. */
export function isWebAddress(v: unknown): v is string {
  if (typeof v !== 'string' || v.length > MAX_ADDRESS_LENGTH) return false;
  try {
    const url = new URL(v);
    return url.protocol === 'http:' || url.protocol === 'https:';
  } catch {
    return false;
  }
}

/** Largest JSON text kept for a field this version does not know. */
const MAX_UNKNOWN_FIELD_TEXT = 16 * 1024;
const FORBIDDEN_FIELDS = new Set(['__proto__', 'constructor', 'prototype']);

const FIELD_CHECKS: Record<keyof Settings, Check> = {
  name: textUpTo(32),
  avatar: textUpTo(32),
  avatarColor: textUpTo(32),
  bio: textUpTo(160),
  favoriteOpening: textUpTo(60),
  shareChessCom: flag,
  chesscom: (v) =>
    v === null ||
    (isRecord(v) && textUpTo(40)(v.username) && jsonLength(v) <= MAX_UNKNOWN_FIELD_TEXT),
  boardTheme: textUpTo(32),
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
  serverUrl: (v) => v === null || isWebAddress(v),
  aiMode: oneOf('server_dave', 'local_ollama', 'byok_cloud', 'disabled'),
  localOllamaUrl: isWebAddress,
  localModel: textUpTo(200),
  byokBaseUrl: isWebAddress,
  byokModel: textUpTo(200),
};

function jsonLength(v: unknown): number {
  try {
    return JSON.stringify(v)?.length ?? 0;
  } catch {
    return Infinity;
  }
}

/**
 * True when `value` is one this program can use for the settings field `field`. A field this
 * version does not know is taken when small, except names that would reach an object's
 * prototype.
 */
export function isUsableSetting(field: string, value: unknown): boolean {
  if (FORBIDDEN_FIELDS.has(field)) return false;
  if (!Object.hasOwn(FIELD_CHECKS, field)) return jsonLength(value) <= MAX_UNKNOWN_FIELD_TEXT;
  return FIELD_CHECKS[field as keyof Settings](value);
}

/** The settings that point the program to other machines. */
export const ADDRESS_FIELDS = ['serverUrl', 'byokBaseUrl', 'localOllamaUrl'] as const;
export type AddressField = (typeof ADDRESS_FIELDS)[number];

/** The address fields whose value differs between two settings records. */
export function changedAddresses(current: Settings, next: Settings): AddressField[] {
  return ADDRESS_FIELDS.filter((field) => (current[field] ?? null) !== (next[field] ?? null));
}

/** `next` with the address fields of `current`. */
export function keepAddresses(current: Settings, next: Settings): Settings {
  const kept = { ...next };
  for (const field of ADDRESS_FIELDS)
    (kept as Record<AddressField, unknown>)[field] = current[field];
  return kept;
}

const ADDRESS_NAMES: Record<AddressField, string> = {
  serverUrl: 'du serveur',
  byokBaseUrl: 'du fournisseur IA (clé API)',
  localOllamaUrl: "d'Ollama",
};

/** The question asked before a restore changes addresses, or null when it changes none. */
export function addressQuestion(current: Settings, next: Settings): string | null {
  const changed = changedAddresses(current, next);
  if (changed.length === 0) return null;
  const lines = changed.map(
    (field) => `l'adresse ${ADDRESS_NAMES[field]} deviendrait ${next[field] ?? 'automatique'}`,
  );
  const key = changed.includes('byokBaseUrl')
    ? ' La clé API que tu saisis pour le coach serait envoyée à la nouvelle adresse.'
    : '';
  return `Cette sauvegarde change des adresses : ${lines.join(' ; ')}.${key} Reprendre ces adresses ? (Annuler garde les adresses actuelles ; le reste est restauré.)`;
}

/**
 * The current settings overlaid field by field with a backup's `settings` object (anything
 * else overlays nothing). Fields missing from the backup, and fields whose value does not fit,
 * keep their current value; small fields this version does not know are taken as they are.
 */
export function overlayBackupSettings(current: Settings, fromBackup: unknown): Settings {
  if (!isRecord(fromBackup)) return current;
  const next: Record<string, unknown> = { ...current };
  for (const [field, value] of Object.entries(fromBackup)) {
    if (isUsableSetting(field, value)) next[field] = value;
  }
  return next as unknown as Settings;
}
