// A 1 MB annotated study for the benchmarks, built from the Italian study fixture: the game
// with many commented alternatives to the first move, each a full annotated line.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

export function annotatedStudy(chars = 1_000_000): string {
  const game = readFileSync(
    resolve(import.meta.dirname ?? '.', '../src/chess/fixtures/study-italian.pgn'),
    'utf8',
  );
  const split = game.indexOf('\n\n');
  const body = game.slice(split + 2).replace(/ \*\s*$/, '');
  const line = `({ Une autre idée. [%clk 0:03:00] } ${body}) `;
  return `${game.slice(0, split)}\n\n1. d4 ${line.repeat(Math.ceil(chars / line.length))}*`;
}
