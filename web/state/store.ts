// The page's storage: the vault bridge inside the desktop window, the in-memory
// demo store elsewhere. Both hand the application state back and forth whole.

import type { Portfolio, RecordData, SetAsideRecord } from '../engine';
import type { Labels } from './item-label';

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

export interface Store {
  /** "memory" for the demo store; the vault store has a kind word of its own. */
  readonly kind: string;
  load(): Promise<AppState>;
  /**
   * Writes what changed. `setAside`, when given (a sync pass's), becomes the
   * records set aside: those it brings or changes are written as they are,
   * and those it no longer holds are deleted unless the state holds them.
   * Without it, the records set aside stay as they are.
   */
  save(state: AppState, setAside?: readonly HeldRecord[]): Promise<void>;
  readonly yerel: LocalValues;
  /**
   * The stored records the store holds but the state leaves out: kept as
   * they are, never written or deleted by a save of the state alone. A store
   * that reads everything it holds has none.
   */
  setAside?(): readonly HeldRecord[];
}
