import { readFileSync, writeFileSync } from 'node:fs';
import { resolve } from 'node:path';

/**
 * The shared vector file `data/vectors/{name}` as committed, after writing `vectors` there first
 * when PF_WRITE_TWIN_VECTORS=1. The test then compares the two, so a stale file fails.
 */
export function writeOrRead(
  name: string,
  vectors: unknown,
): { committed: string; current: string } {
  // Vitest runs from ui/.
  const file = resolve(process.cwd(), '../data/vectors', name);
  const current = `${JSON.stringify(vectors, null, 1)}\n`;
  if (process.env.PF_WRITE_TWIN_VECTORS === '1') writeFileSync(file, current);
  return { committed: readFileSync(file, 'utf8'), current };
}
