// The diff that decides what a save sends: only records whose canonical data
// changed, and deletes for records that are gone, except payments
// (append-only) and local values.

import type { RecordData } from '../engine';
import { keptByIdentity } from './kept-by-identity';
import { canonicalForm, canonicalText, sameCanonical } from './canonical-json';
import { labelsEntity, localEntity, paymentsEntity, type StoredRecord } from '../state/state-records';

export interface RecordKey {
  entity: string;
  id: string;
}

/** Two records are the same record when these keys are equal. */
export function recordKey(record: RecordKey): string {
  return `${record.entity}\u0000${record.id}`;
}

// Record data is never changed in place (a change makes a new object), so
// each object's canonical text is worked out once, whether it came from the
// vault or from the state, however many saves compare against it.
const dataText = keptByIdentity((data: RecordData) => canonicalText(data));

// The state's records are written out afresh for every save, so most objects
// are new though their data is not: a member-by-member look settles those,
// and only what it cannot settle is compared by its text.
export const sameData = (a: RecordData, b: RecordData): boolean => sameCanonical(a, b) || dataText(a) === dataText(b);

export interface RecordChanges {
  upserts: StoredRecord[];
  deletes: RecordKey[];
}

/**
 * Records compare by their canonical text; `next` need not be canonical, and
 * only the records that changed are made canonical to be sent. A record
 * whose key is in `kept` (one the page could not read, kept as it is
 * stored) is never written or deleted.
 */
export function diffRecords(
  cached: readonly StoredRecord[],
  next: readonly StoredRecord[],
  kept: ReadonlySet<string> = new Set(),
): RecordChanges {
  const before = new Map<string, RecordData>();
  for (const record of cached) before.set(recordKey(record), record.data);

  const upserts: StoredRecord[] = [];
  const present = new Set<string>();
  for (const record of next) {
    const key = recordKey(record);
    present.add(key);
    if (kept.has(key)) continue;
    const held = before.get(key);
    if (held === undefined || !sameData(held, record.data)) upserts.push(canonicalRecord(record));
  }

  const deletes: RecordKey[] = [];
  for (const record of cached) {
    if (record.entity === paymentsEntity || record.entity === localEntity || kept.has(recordKey(record))) continue;
    if (!present.has(recordKey(record))) deletes.push({ entity: record.entity, id: record.id });
  }
  return { upserts, deletes };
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
