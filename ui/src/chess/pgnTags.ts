// Lenient tag lines. Some exporters write quotes inside a tag value without escaping them
// ([White ""Socrates Expert""]); a strict reader then ends the header there and loses the game.
// Such a line is rewritten into a well-formed tag before any reading. The companion server's
// reader applies the same rule (server/chess/pgn_tags.cpp): keep both in step.
// No imports: data/vectors/generate.mjs loads this file on its own.

const NAME = '[A-Za-z0-9][A-Za-z0-9_+#=:-]*';
/** A tag the PGN reader accepts as it stands. */
const WELL_FORMED = new RegExp(`^\\s*\\[${NAME}\\s+"((?:[^"\\\\]|\\\\"|\\\\\\\\)*)"\\]`);
/** One tag running to the end of the line, its value anything between the outer quotes. */
const LOOSE = new RegExp(`^(\\s*\\[${NAME}\\s+)"(.*)"\\](\\s*)$`);

/**
 * The value of a loose tag: escapes read as the reader reads them, surrounding quotes dropped,
 * then written back escaped.
 */
function looseValue(raw: string): string {
  const value = raw.replace(/\\"/g, '"').replace(/\\\\/g, '\\');
  let start = 0;
  let end = value.length;
  while (start < end && value[start] === '"') start++;
  while (end > start && value[end - 1] === '"') end--;
  return value.slice(start, end).replace(/\\/g, '\\\\').replace(/"/g, '\\"');
}

function repairLine(line: string): string {
  let kept = 0;
  for (let m = WELL_FORMED.exec(line); m; m = WELL_FORMED.exec(line.slice(kept))) {
    kept += m[0].length;
  }
  const loose = LOOSE.exec(line.slice(kept));
  if (!loose) return line;
  return `${line.slice(0, kept)}${loose[1]}"${looseValue(loose[2])}"]${loose[3]}`;
}

/** The text with every malformed tag that fills the rest of its line made well-formed. */
export function repairTagLines(text: string): string {
  if (!text.includes('"')) return text;
  return text.split('\n').map(repairLine).join('\n');
}
