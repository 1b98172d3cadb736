// The canonical text of a record's data, by which a save, a sync pass and a
// write check compare records. Record data is never changed in place, so
// each one's text is worked out once however many of them compare it.

import type { RecordData } from '../engine';
import { selector } from '../state/selector';
import type { StoredRecord } from '../state/state-records';
import { canonicalText } from './canonical-json';

export const canonicalDataText = selector('canonical text of record data', {
  inputs: (data: RecordData) => [data] as const,
  compute: ([data]) => canonicalText(data),
});

export function recordText(record: StoredRecord): string {
  return canonicalDataText(record.data);
}
