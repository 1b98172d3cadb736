// What the vault takes as a record, checked before a record that came from
// elsewhere (another device, through sync) joins a write: the vault refuses a
// write holding one bad record whole, so a record it would refuse must never
// reach one. The rules are the vault's: an entity and an id of 1 to 200
// bytes of UTF-8 each without control characters, and data that is a JSON
// object of at most 1 MiB, nested at most 128 deep with the four levels of
// the call that carries it, its texts well formed.

import type { RecordData } from '../engine';

const MAX_KEY_BYTES = 200;
const MAX_DATA_BYTES = 1 << 20;
// The call around the data: the message, its arguments, the list of upserts
// and the record itself.
const MAX_DATA_DEPTH = 128 - 4;

const utf8 = new TextEncoder();
// C0, DEL and C1 control characters, and any half of a surrogate pair left alone.
const REFUSED_IN_KEY = /[\u0000-\u001f\u007f-\u009f]|[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/;
const LONE_SURROGATE = /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/;

function keyPart(text: string): boolean {
  return text !== '' && !REFUSED_IN_KEY.test(text) && utf8.encode(text).length <= MAX_KEY_BYTES;
}

// Nesting and texts, walked without recursion.
function sound(data: RecordData): boolean {
  const pending: [unknown, number][] = [[data, 1]];
  while (pending.length > 0) {
    const [value, depth] = pending.pop()!;
    if (typeof value === 'string') {
      if (LONE_SURROGATE.test(value)) return false;
      continue;
    }
    if (typeof value !== 'object' || value === null) continue;
    if (depth > MAX_DATA_DEPTH) return false;
    if (Array.isArray(value)) {
      for (const item of value) pending.push([item, depth + 1]);
      continue;
    }
    for (const [key, member] of Object.entries(value)) {
      if (LONE_SURROGATE.test(key)) return false;
      pending.push([member, depth + 1]);
    }
  }
  return true;
}

export function storableRecord(entity: string, id: string, data: unknown): data is RecordData {
  if (typeof data !== 'object' || data === null || Array.isArray(data)) return false;
  if (!keyPart(entity) || !keyPart(id) || !sound(data as RecordData)) return false;
  return utf8.encode(JSON.stringify(data)).length <= MAX_DATA_BYTES;
}
