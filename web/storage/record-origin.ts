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

import { datedRowOf, type DatedRow, type RecordData } from '../engine';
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

// A stored record and what this version wrote for it from the state read.
interface Origin {
  held: RecordData;
  written: RecordData;
}

/** The stored records, indexed at first use. */
class StoredIndex {
  private built: { stored: RecordIndex; written: RecordIndex } | null = null;
  // The dated rows this version wrote that are stored, by series, in the
  // order written; worked out only when a new dated row comes.
  private series: Map<string, { id: string; from: string | null }[]> | null = null;

  constructor(
    readonly stored: readonly StoredRecord[],
    private readonly written: () => readonly StoredRecord[],
  ) {}

  private get index() {
    return (this.built ??= { stored: indexOf(this.stored), written: indexOf(this.written()) });
  }

  /** Whether a record is stored under the key. */
  holds(entity: string, id: string): boolean {
    return this.index.stored.get(entity)?.has(id) === true;
  }

  /** The record stored under the key, when this version wrote it from the state read. */
  at(entity: string, id: string): Origin | undefined {
    const held = this.index.stored.get(entity)?.get(id);
    const written = held === undefined ? undefined : this.index.written.get(entity)?.get(id);
    return held === undefined || written === undefined ? undefined : { held, written };
  }

  /**
   * The stored row a new dated row continues: the row of its series in
   * force on its day (the latest day not after it, the first of equal days),
   * or, when it starts before them all, the first of them.
   */
  continued(entity: string, row: DatedRow): Origin | undefined {
    const rows = this.datedRows().get(row.series);
    if (rows === undefined) return undefined;
    const before = (a: string | null, b: string | null) => a !== b && (a === null || (b !== null && a < b));
    let inForce: (typeof rows)[number] | undefined;
    let first = rows[0]!;
    for (const candidate of rows) {
      if (!before(row.from, candidate.from) && (inForce === undefined || before(inForce.from, candidate.from))) inForce = candidate;
      if (before(candidate.from, first.from)) first = candidate;
    }
    return this.at(entity, (inForce ?? first).id);
  }

  private datedRows() {
    if (this.series !== null) return this.series;
    this.series = new Map();
    for (const [entity, ids] of this.index.written) {
      for (const [id, data] of ids) {
        const row = datedRowOf(entity, data);
        if (row === null || !this.holds(entity, id)) continue;
        let rows = this.series.get(row.series);
        if (rows === undefined) this.series.set(row.series, (rows = []));
        rows.push({ id, from: row.from });
      }
    }
    return this.series;
  }
}

/**
 * The records a state was read from, what this version writes for that
 * state, and the records moved to new ids since.
 */
export class RecordOrigin implements RecordsAsStored {
  private constructor(
    private readonly index: StoredIndex,
    // Entity → new id → the id the record is stored under.
    private readonly moves: ReadonlyMap<string, ReadonlyMap<string, string>>,
  ) {}

  /** Nothing stored: every record is written as the state gives it. */
  static readonly none = new RecordOrigin(new StoredIndex([], () => []), new Map());

  /** The records as read, and the writing of the state read from them. */
  static read(stored: readonly StoredRecord[], written: () => readonly StoredRecord[]): RecordOrigin {
    return new RecordOrigin(new StoredIndex(stored, written), new Map());
  }

  /** The records as `over` gave them for a state whose own records are `written`. */
  static saved(stored: readonly StoredRecord[], written: readonly StoredRecord[]): RecordOrigin {
    return RecordOrigin.read(stored, () => written);
  }

  moved(entity: string, renamed: ReadonlyMap<string, string>): RecordOrigin {
    if (renamed.size === 0) return this;
    const earlier = this.moves.get(entity);
    const ids = new Map(earlier);
    for (const [from, to] of renamed) ids.set(to, earlier?.get(from) ?? from);
    return new RecordOrigin(this.index, new Map([...this.moves, [entity, ids]]));
  }

  /**
   * The records of a later state (as `recordsFromState` writes them), each
   * as it is to be stored: the stored record where this version wrote the
   * same for it, the stored record with this version's changes where it
   * wrote otherwise. A record moved to a new id is taken so from the record
   * under its old id, and a new dated row from the row it continues, for it
   * is the same terms or rate from another day: what this version does not
   * read of them holds on. Any other record is written as given where
   * nothing of it is stored or this version did not write it from the state
   * read.
   */
  over(records: readonly StoredRecord[]): StoredRecord[] {
    if (this.index.stored.length === 0) return [...records];
    return records.map((record) => {
      const origin = this.originOf(record);
      if (origin === undefined) return record;
      const { held, written } = origin;
      const data = record.data === written || sameData(record.data, written) ? held : withChanges(held, written, record.data);
      return data === record.data ? record : { entity: record.entity, id: record.id, data };
    });
  }

  private originOf({ entity, id, data }: StoredRecord): Origin | undefined {
    const movedFrom = this.moves.get(entity)?.get(id);
    if (movedFrom !== undefined) return this.index.at(entity, movedFrom);
    if (this.index.holds(entity, id)) return this.index.at(entity, id);
    const row = datedRowOf(entity, data);
    return row === null ? undefined : this.index.continued(entity, row);
  }
}

/** The origin of a state read from `records`. */
export function originOfRead(records: readonly StoredRecord[], read: StoredRead): RecordOrigin {
  return RecordOrigin.read(records, () => recordsFromState(read.asRead));
}
