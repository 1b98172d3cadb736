// The page's storage: the vault bridge inside the desktop window, the in-memory
// demo store elsewhere. Both hand the application state back and forth whole.

import type { Portfolio, RecordData, SetAsideRecord } from '../engine';
import type { Labels } from './item-label';
import type { StoredRecord } from './state-records';

export interface AppState {
  portfolio: Portfolio;
  labels: Labels;
}

/** Values kept on this device only, never synced. */
export interface LocalValues {
  oku(key: string): Promise<unknown>;
  yaz(key: string, value: unknown): Promise<void>;
}

/**
 * A stored record this version does not read, kept as it is stored: with its
 * data, unless even that could not be read (then only its key is known).
 */
export interface HeldRecord extends SetAsideRecord {
  data?: RecordData;
}

/**
 * How the records of a state are stored: each as the stored record it was
 * read from wherever this version did not change it, so that what this
 * version does not read of a record (a newer version's member, a value in
 * another form) is kept, and a record nobody changed is no change.
 */
export interface RecordsAsStored {
  /** The records `recordsFromState` wrote for a state, as they are to be stored. */
  over(records: readonly StoredRecord[]): StoredRecord[];
  /**
   * The same, with the records of `entity` named in `renamed` (old id → new
   * id) moved to their new ids: each is stored as the record under its old
   * id, with this version's changes.
   */
  moved(entity: string, renamed: ReadonlyMap<string, string>): RecordsAsStored;
}

/** Local values by key, to be written. */
export type LocalValuesWritten = Readonly<Record<string, unknown>>;

export interface Store {
  /** "memory" for the demo store; the vault store has a kind word of its own. */
  readonly kind: string;
  load(): Promise<AppState>;
  /**
   * Writes what changed. `setAside`, when given (a sync pass's), becomes the
   * records set aside: those it brings or changes are written as they are,
   * and those it no longer holds are deleted unless the state holds them.
   * Without it, the records set aside stay as they are. `asStored`, when
   * given (a sync pass's, for the records it read the state from), is how
   * the state's records are stored from then on. `local`: local values
   * written in the same write as the state, so that one is never kept
   * without the other.
   */
  save(state: AppState, setAside?: readonly HeldRecord[], asStored?: RecordsAsStored, local?: LocalValuesWritten): Promise<void>;
  readonly yerel: LocalValues;
  /**
   * The stored records the store holds but the state leaves out: kept as
   * they are, never written or deleted by a save of the state alone. A store
   * that reads everything it holds has none.
   */
  setAside?(): readonly HeldRecord[];
  /**
   * How the store writes the records of a state, as of the records it holds;
   * a store that keeps no records writes them as the state gives them.
   */
  asStored?(): RecordsAsStored;
}
