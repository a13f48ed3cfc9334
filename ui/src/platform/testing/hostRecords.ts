// The host's record commands over stored texts, for stand-in hosts in tests: the same rules as
// the host's saved-games list (new records first, newest first, stable, capped; a stored text
// that is not a list counts as empty). Records are written back in the library's ASCII form,
// as the page sent them; the host keeps their bytes.
import { recordText } from '../../savedGames/recordText';

function storedList(text: string | undefined): unknown[] {
  try {
    const list: unknown = JSON.parse(text ?? '[]');
    return Array.isArray(list) ? list : [];
  } catch {
    return [];
  }
}

const idOf = (r: unknown) =>
  r !== null && typeof r === 'object' ? (r as { id?: unknown }).id : undefined;

function timeOf(r: unknown): number {
  const t = r !== null && typeof r === 'object' ? (r as { timestamp?: unknown }).timestamp : 0;
  return typeof t === 'number' && Number.isFinite(t) ? t : 0;
}

const listText = (list: unknown[]) => `[${list.map(recordText).join(',')}]`;

/** The new stored text after `store_upsert_records` or `store_delete_records`, else null. */
export function applyRecordCommand(
  name: string,
  args: Record<string, unknown>,
  stored: string | undefined,
): string | null {
  if (name === 'store_upsert_records') {
    const records = JSON.parse(String(args.records)) as unknown[];
    const ids = new Set(records.map(idOf));
    const list = records.concat(storedList(stored).filter((r) => !ids.has(idOf(r))));
    list.sort((a, b) => timeOf(b) - timeOf(a));
    return listText(list.slice(0, Number(args.cap)));
  }
  if (name === 'store_delete_records') {
    return listText(storedList(stored).filter((r) => idOf(r) !== args.id));
  }
  return null;
}
