import { repairTagLines } from './pgnTags';

export interface PgnHeaders {
  white: string;
  black: string;
  whiteElo?: string;
  blackElo?: string;
  result?: string;
  date?: string;
}

/**
 * Value of the first `[Name "value"]` tag in the raw text, trimmed; undefined when missing or
 * empty. Read from the text itself so that headers come through even when the moves do not.
 */
function tagValue(pgn: string, name: string): string | undefined {
  const match = new RegExp(`\\[${name}\\s+"([^"]*)"\\]`, 'i').exec(pgn);
  const value = match?.[1].trim();
  return value ? value : undefined;
}

export function parsePgnHeaders(text: string): PgnHeaders {
  const pgn = repairTagLines(text);
  const headers: PgnHeaders = {
    white: tagValue(pgn, 'White') ?? 'Blancs',
    black: tagValue(pgn, 'Black') ?? 'Noirs',
  };
  const whiteElo = tagValue(pgn, 'WhiteElo');
  const blackElo = tagValue(pgn, 'BlackElo');
  const result = tagValue(pgn, 'Result');
  const date = tagValue(pgn, 'UTCDate') ?? tagValue(pgn, 'Date');
  if (whiteElo !== undefined) headers.whiteElo = whiteElo;
  if (blackElo !== undefined) headers.blackElo = blackElo;
  if (result !== undefined) headers.result = result;
  if (date !== undefined) headers.date = date;
  return headers;
}
