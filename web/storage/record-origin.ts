// The records a state was read from, so that the records of every later
// state are written as they are stored wherever this version did not change
// them. The portfolio holds only what this version reads of a record: a
// member a newer version added, or a value this version reads in a form of
// its own (a default filled in, a field it writes as null), is not in it.
// Written afresh from the state, such a record would lose that member, and
// would differ from what is stored although nobody changed it: the vault
// would be rewritten, and a sync pass would send it back as a change of this
// computer's, over the other computers' later edits.
//
// So a record is compared with what this version wrote (or would write) for
// the state the stored records were read into: the same, and the stored
// record is written as it is; changed, and the stored record takes just the
// members this version changed, at every depth where both are objects.

import type { RecordData } from '../engine';
import { recordsFromState, type StoredRead, type StoredRecord } from '../state/state-records';
import type { RecordsAsStored } from '../state/store';
import { canonicalText, sameCanonical } from './canonical-json';
import { sameData } from './record-diff';

// Records by entity, then id.
type RecordIndex = Map<string, Map<string, RecordData>>;

function indexOf(records: readonly StoredRecord[]): RecordIndex {
  const index: RecordIndex = new Map();
  for (const { entity, id, data } of records) {
    let ids = index.get(entity);
    if (ids === undefined) index.set(entity, (ids = new Map()));
    ids.set(id, data);
  }
  return index;
}

const memberOf = (data: RecordData, name: string): unknown => (Object.hasOwn(data, name) ? data[name] : undefined);

const isObject = (value: unknown): value is RecordData => typeof value === 'object' && value !== null && !Array.isArray(value);

const sameValue = (a: unknown, b: unknown): boolean =>
  a === b || (a !== undefined && b !== undefined && (sameCanonical(a, b) || canonicalText(a) === canonicalText(b)));

/**
 * `stored` with every member that differs between `before` and `after` set as
 * `after` has it (left out where `after` lacks it); where all three hold an
 * object under a name, that object is taken the same way. Members that did
 * not change keep their stored value and form, and members neither side
 * names stay as stored.
 */
export function withChanges(stored: RecordData, before: RecordData, after: RecordData): RecordData {
  const changed: [string, unknown][] = [];
  for (const name of new Set([...Object.keys(before), ...Object.keys(after)])) {
    const was = memberOf(before, name);
    const now = memberOf(after, name);
    if (sameValue(was, now)) continue;
    const kept = memberOf(stored, name);
    changed.push([name, isObject(now) && isObject(was) && isObject(kept) ? withChanges(kept, was, now) : now]);
  }
  if (changed.length === 0) return stored;
  const names = new Set(changed.map(([name]) => name));
  // Built from entries, so that a member named "__proto__" stays a member.
  return Object.fromEntries([
    ...Object.entries(stored).filter(([name]) => !names.has(name)),
    ...changed.filter(([, value]) => value !== undefined),
  ]) as RecordData;
}

/**
 * The records a state was read from (`stored`), and what this version
 * writes for that state (`written`, worked out at first use).
 */
export class RecordOrigin implements RecordsAsStored {
  private index: { stored: RecordIndex; written: RecordIndex } | null = null;

  private constructor(
    private readonly stored: readonly StoredRecord[],
    private readonly written: () => readonly StoredRecord[],
  ) {}

  /** Nothing stored: every record is written as the state gives it. */
  static readonly none = new RecordOrigin([], () => []);

  /** The records as read, and the writing of the state read from them. */
  static read(stored: readonly StoredRecord[], written: () => readonly StoredRecord[]): RecordOrigin {
    return new RecordOrigin(stored, written);
  }

  /** The records as `over` gave them for a state whose own records are `written`. */
  static saved(stored: readonly StoredRecord[], written: readonly StoredRecord[]): RecordOrigin {
    return new RecordOrigin(stored, () => written);
  }

  /**
   * The records of a later state (as `recordsFromState` writes them), each
   * as it is to be stored: the stored record where this version wrote the
   * same for it, the stored record with this version's changes where it
   * wrote otherwise, and the record as given where nothing of it is stored or
   * this version did not write it from the state read.
   */
  over(records: readonly StoredRecord[]): StoredRecord[] {
    if (this.stored.length === 0) return [...records];
    this.index ??= { stored: indexOf(this.stored), written: indexOf(this.written()) };
    const { stored, written } = this.index;
    return records.map((record) => {
      const held = stored.get(record.entity)?.get(record.id);
      const before = held === undefined ? undefined : written.get(record.entity)?.get(record.id);
      if (held === undefined || before === undefined) return record;
      const data = record.data === before || sameData(record.data, before) ? held : withChanges(held, before, record.data);
      return data === record.data ? record : { entity: record.entity, id: record.id, data };
    });
  }
}

/** The origin of a state read from `records`. */
export function originOfRead(records: readonly StoredRecord[], read: StoredRead): RecordOrigin {
  return RecordOrigin.read(records, () => recordsFromState(read.asRead));
}
