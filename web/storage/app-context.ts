// What every screen, form and dialog reads of the application: the state as
// loaded from the store and as the screens show it, the navigation (tab,
// profile filter, open layer, calendar day) and the one way to change the
// state. The provider that holds it is drawn by the application at the top.

import { createContext } from 'preact';
import { useContext } from 'preact/hooks';
import type { AppContext } from '../engine';
import type { AppState, Store } from '../state/store';
import type { Layer } from './layer';

/** Given the current and the proposed raw state: a refusal text, or null to allow. */
export type WriteCheck = (current: AppState, next: AppState) => string | null | undefined;

export interface UpdateOptions {
  /** Skip the write check. */
  denetimsiz?: boolean;
  /** Given the text the banner shows when the change is refused or its save fails. */
  onFailure?(text: string): void;
}

export interface AppContextValue {
  data: AppState;
  ham: AppState;
  aktif: AppState;
  sahip: string;
  setSahip(sahip: string): void;
  yeniSahip: string;
  ctx: AppContext;
  store: Store;
  sekme: string;
  setSekme(sekme: string): void;
  takvimGun: string | null;
  takvimdeAc(day: string | null): void;
  katman: Layer | null;
  open(layer: Layer): void;
  close(): void;
  update(change: (state: AppState) => AppState, options?: UpdateOptions): Promise<boolean>;
  setYazmaDenetimi(check: WriteCheck | null): void;
  /**
   * The expired trash is purged once per load, right after it. A provider
   * below that must first see what other devices did (sync) holds the purge
   * back, when it mounts, until it calls `runTrashPurge`.
   */
  deferTrashPurge(): void;
  /** Runs the purge of this load now, unless it has run already. */
  runTrashPurge(): void;
}

/** Provided by the application provider once the state has loaded. */
export const AppValueContext = createContext<AppContextValue | null>(null);

export function useApp(): AppContextValue {
  const value = useContext(AppValueContext);
  if (!value) throw new Error('useApp AppProvider dışında');
  return value;
}
