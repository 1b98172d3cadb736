// The diff that decides what a save sends: only records whose canonical data
// changed, and deletes for records that are gone, except payments
// (append-only) and local values.

import type { RecordData } from '../engine';
import { canonicalForm, sameCanonical } from './canonical-json';
import { canonicalDataText } from './canonical-record-text';
import { labelsEntity, localEntity, paymentsEntity, type StoredRecord } from '../state/state-records';

export interface RecordKey {
  entity: string;
  id: string;
}

/** Two records are the same record when these keys are equal. */
export function recordKey(record: RecordKey): string {
  return `${record.entity}\u0000${record.id}`;
}

// The state's records are written out afresh for every save, so most objects
// are new though their data is not: a member-by-member look settles those,
// and only what it cannot settle is compared by its text.
export const sameData = (a: RecordData, b: RecordData): boolean => sameCanonical(a, b) || canonicalDataText(a) === canonicalDataText(b);

export interface RecordChanges {
  upserts: StoredRecord[];
  deletes: RecordKey[];
}

// Records by entity, then id: a key made of both for each record would be a
// new string to hash for every record of the vault.
type RecordIndex = Map<string, Map<string, RecordData>>;

function indexed(records: readonly StoredRecord[], from: number, to: number): RecordIndex {
  const index: RecordIndex = new Map();
  for (let i = from; i < to; i++) {
    const { entity, id, data } = records[i]!;
    let ids = index.get(entity);
    if (ids === undefined) index.set(entity, (ids = new Map()));
    ids.set(id, data);
  }
  return index;
}

const sameKey = (a: RecordKey, b: RecordKey): boolean => a.id === b.id && a.entity === b.entity;

/**
 * Records compare by their canonical text; `next` need not be canonical, and
 * only the records that changed are made canonical to be sent. A record
 * whose key is in `kept` (one the page could not read, kept as it is
 * stored) is never written or deleted. Changes are listed in the order of
 * `next`, deletes in the order of `cached`. A record of `next` is compared
 * with the cached record in its place where the two lists agree place by
 * place (see below), else with the last cached record of its key.
 */
export function diffRecords(
  cached: readonly StoredRecord[],
  next: readonly StoredRecord[],
  kept: ReadonlySet<string> = new Set(),
): RecordChanges {
  const isKept = (record: RecordKey) => kept.size > 0 && kept.has(recordKey(record));
  const upserts: StoredRecord[] = [];
  const compare = (held: RecordData | undefined, record: StoredRecord) => {
    if (isKept(record)) return;
    if (held === undefined || !sameData(held, record.data)) upserts.push(canonicalRecord(record));
  };

  // A save mostly lists the records in the order the last one did, with a
  // few added, changed or gone. The runs at both ends whose keys agree place
  // by place are compared pair by pair; only what lies between them is
  // looked up by key, so a save does not index every record of the vault.
  let head = 0;
  while (head < cached.length && head < next.length && sameKey(cached[head]!, next[head]!)) head++;
  let cachedEnd = cached.length;
  let nextEnd = next.length;
  while (cachedEnd > head && nextEnd > head && sameKey(cached[cachedEnd - 1]!, next[nextEnd - 1]!)) {
    cachedEnd--;
    nextEnd--;
  }

  for (let i = 0; i < head; i++) compare(cached[i]!.data, next[i]!);
  const before = indexed(cached, head, cachedEnd);
  // A record of `next` that is not between the runs in `cached` is new, or
  // has its key twice in `next` (a debt's payment both stored and derived
  // again): it is looked for in the whole of `cached`, indexed only then.
  let whole = head === 0 && cachedEnd === cached.length ? before : undefined;
  for (let i = head; i < nextEnd; i++) {
    const record = next[i]!;
    let held = before.get(record.entity)?.get(record.id);
    if (held === undefined) held = (whole ??= indexed(cached, 0, cached.length)).get(record.entity)?.get(record.id);
    compare(held, record);
  }
  for (let i = nextEnd; i < next.length; i++) compare(cached[i - nextEnd + cachedEnd]!.data, next[i]!);

  // Only a record between the runs can be gone. A cached record whose key is
  // not between them in `next` is looked for in the whole of `next`, as a key
  // may be listed twice in `cached` too; a save that deletes nothing never
  // indexes it.
  let gone: StoredRecord[] = [];
  const between = indexed(next, head, nextEnd);
  for (let i = head; i < cachedEnd; i++) {
    const record = cached[i]!;
    if (record.entity === paymentsEntity || record.entity === localEntity || isKept(record)) continue;
    if (!between.get(record.entity)?.has(record.id)) gone.push(record);
  }
  if (gone.length > 0) {
    const present = head === 0 && nextEnd === next.length ? between : indexed(next, 0, next.length);
    gone = gone.filter((record) => !present.get(record.entity)?.has(record.id));
  }
  return { upserts, deletes: gone.map(({ entity, id }) => ({ entity, id })) };
}

/**
 * The record reduced to entity, id and canonical data; any other field is
 * dropped. Data already canonical is kept, not copied: record data is never
 * changed in place.
 */
function canonicalRecord({ entity, id, data }: StoredRecord): StoredRecord {
  return { entity, id, data: canonicalForm(data) as RecordData };
}

export function canonicalRecords(records: readonly StoredRecord[]): StoredRecord[] {
  return records.map(canonicalRecord);
}

// The entities whose data objects enter the state, or go out to a caller, as
// they are.
const handedOut = new Set([paymentsEntity, labelsEntity, localEntity]);

/**
 * A record the vault listed, as the cache keeps it: the data of a payment,
 * label or local value in canonical form; any other record's data as listed,
 * since it is only read member by member and compared by canonical text.
 */
export function listedRecord(record: StoredRecord): StoredRecord {
  return handedOut.has(record.entity) ? canonicalRecord(record) : record;
}
