// The diff that decides what a save sends: only records whose canonical data
// changed, and deletes for records that are gone, except payments
// (append-only) and local values.

import type { RecordData } from '../engine';
import { canonicalJson } from './canonical-json';
import { localEntity, paymentsEntity, type StoredRecord } from '../state/state-records';

export interface RecordKey {
  entity: string;
  id: string;
}

/** Two records are the same record when these keys are equal. */
export function recordKey(record: RecordKey): string {
  return `${record.entity}\u0000${record.id}`;
}

// Cached data objects are canonical and never changed in place, so each one's
// text is computed once however many saves compare against it.
const texts = new WeakMap<object, string>();

function dataText(data: RecordData): string {
  let text = texts.get(data);
  if (text === undefined) {
    text = JSON.stringify(data);
    texts.set(data, text);
  }
  return text;
}

export interface RecordChanges {
  upserts: StoredRecord[];
  deletes: RecordKey[];
}

/**
 * Both lists hold canonical data. A record whose key is in `kept` (one the
 * page could not read, kept as it is stored) is never written or deleted.
 */
export function diffRecords(
  cached: readonly StoredRecord[],
  next: readonly StoredRecord[],
  kept: ReadonlySet<string> = new Set(),
): RecordChanges {
  const before = new Map<string, string>();
  for (const record of cached) before.set(recordKey(record), dataText(record.data));

  const upserts: StoredRecord[] = [];
  const present = new Set<string>();
  for (const record of next) {
    const key = recordKey(record);
    present.add(key);
    if (!kept.has(key) && before.get(key) !== dataText(record.data)) upserts.push(record);
  }

  const deletes: RecordKey[] = [];
  for (const record of cached) {
    if (record.entity === paymentsEntity || record.entity === localEntity || kept.has(recordKey(record))) continue;
    if (!present.has(recordKey(record))) deletes.push({ entity: record.entity, id: record.id });
  }
  return { upserts, deletes };
}

/** Each record reduced to entity, id and canonical data; any other field is dropped. */
export function canonicalRecords(records: readonly StoredRecord[]): StoredRecord[] {
  return records.map(({ entity, id, data }) => ({ entity, id, data: canonicalJson(data) as RecordData }));
}
