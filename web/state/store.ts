// The page's storage: the vault bridge inside the desktop window, the in-memory
// demo store elsewhere. Both hand the application state back and forth whole.

import type { Portfolio, SetAsideRecord } from '../engine';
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

export interface Store {
  /** "memory" for the demo store; the vault store has a kind word of its own. */
  readonly kind: string;
  load(): Promise<AppState>;
  save(state: AppState): Promise<void>;
  readonly yerel: LocalValues;
  /**
   * The stored records the last load could not read: left out of the state,
   * kept in the store as they are, never written or deleted by a save. A
   * store that reads everything it holds has none.
   */
  ayrilanlar?(): readonly SetAsideRecord[];
}
