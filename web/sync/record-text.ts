// The canonical text of a record's data, by which records are compared.
// Record data is never changed in place, so each one's text is worked out
// once however many passes and checks compare it.

import { canonicalText } from '../storage/canonical-json';
import type { StoredRecord } from '../state/state-records';

const texts = new WeakMap<object, string>();

export function recordText(record: StoredRecord): string {
  let text = texts.get(record.data);
  if (text === undefined) {
    text = canonicalText(record.data);
    texts.set(record.data, text);
  }
  return text;
}
