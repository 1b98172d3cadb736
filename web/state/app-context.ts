// What every screen, form and dialog reads of the application, in three
// parts: the state (as stored and as the screens show it), the navigation
// (tab, profile filter, open layer, calendar day) and the actions that change
// the state. One provider, drawn by the application at the top, holds all
// three; each has its own context, so a component that only acts is not
// drawn again when the state or the navigation changes.

import { createContext } from 'preact';
import { useProvided } from './provided-context';
import type { AppContext } from '../engine';
import type { ActiveState, VisibleState } from './shown-state';
import type { AppState, HeldRecord, LocalValuesWritten, RecordsAsStored, Store } from './store';
import type { Layer } from './layer';

/** Given the current and the proposed raw state: a refusal text, or null to allow. */
export type WriteCheck = (current: AppState, next: AppState) => string | null | undefined;

export interface UpdateOptions {
  /** Skip the write check. */
  denetimsiz?: boolean;
  /** Given the text the banner shows when the change is refused or its save fails. */
  onFailure?(text: string): void;
  /**
   * The records set aside that the save writes with the state (a sync
   * pass's); only when the change makes a new state.
   */
  setAside?: readonly HeldRecord[];
  /**
   * How the state's records are stored from then on (a sync pass's, or the
   * store's own with profiles moved to new ids); only when the change makes
   * a new state.
   */
  asStored?: RecordsAsStored;
  /**
   * Local values saved with the state in one write (a sync pass's sync
   * state, which describes that state): a stop between two writes would
   * keep the one without the other. Only when the change makes a new state.
   */
  yerel?: LocalValuesWritten;
}

/** The application state in its three readings, and what derives from them. */
export interface AppStateValue {
  /** The state as stored: items in the trash, archived items and every profile's included. */
  ham: AppState;
  /** The stored state without the items in the trash, overdraft charge terms at their defaults. */
  data: VisibleState;
  /** What the screens total: `data` without archived items, variable bills averaged, one profile's items. */
  aktif: ActiveState;
  /** Today in Istanbul (the sample day in the demo) and the rules the figures follow. */
  ctx: AppContext;
  /** The profile a new item is given: the chosen one, else the first. */
  yeniSahip: string;
}

/** Where the user is: tab, profile filter, open layer, calendar day. Kept in memory only. */
export interface AppNavigation {
  /** The profile filter: a profile id, or "tumu" for all. */
  sahip: string;
  setSahip(sahip: string): void;
  sekme: string;
  setSekme(sekme: string): void;
  /** The day the calendar was opened at, if one was asked for. */
  takvimGun: string | null;
  /** Opens the calendar tab at `day`; null forgets the day and keeps the tab. */
  takvimdeAc(day: string | null): void;
  /** The open overlay, if any. */
  katman: Layer | null;
  open(layer: Layer): void;
  /** Closes the open layer, bringing back the one it carries as `geri`. */
  close(): void;
}

/** The ways to change the state; they stay the same while the store does. */
export interface AppActions {
  store: Store;
  /** Applies `change` to the newest raw state, shows it at once and saves it. */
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
export const AppStateContext = createContext<AppStateValue | null>(null);
export const AppNavigationContext = createContext<AppNavigation | null>(null);
export const AppActionsContext = createContext<AppActions | null>(null);

export function useAppState(): AppStateValue {
  return useProvided(AppStateContext, 'useAppState', 'AppProvider');
}

export function useAppNavigation(): AppNavigation {
  return useProvided(AppNavigationContext, 'useAppNavigation', 'AppProvider');
}

export function useAppActions(): AppActions {
  return useProvided(AppActionsContext, 'useAppActions', 'AppProvider');
}
