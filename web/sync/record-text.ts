// The canonical text of a record's data, by which records are compared.
// Record data is never changed in place, so each one's text is worked out
// once however many passes and checks compare it.

import { keptByIdentity } from '../storage/kept-by-identity';
import { canonicalText } from '../storage/canonical-json';
import type { StoredRecord } from '../state/state-records';

const dataText = keptByIdentity((data: StoredRecord['data']) => canonicalText(data));

export function recordText(record: StoredRecord): string {
  return dataText(record.data);
}
