// Keeps the start picture (start-picture.ts) of the window as it stands,
// once Today has been drawn whole: at the first such moment the page takes
// the picture's place, and at the next idle moment after each one the window
// is kept again when it shows the start as a new start would draw it (Today,
// all profiles, nothing open, nothing typed in the search box, sync off) and
// the vault holds the records it was drawn from. The vault store leaves the
// value as it is when the picture did not change.

import type { RefObject } from 'preact';
import { useCallback, useRef } from 'preact/hooks';
import { allOwners } from '../state/active-state';
import { useAppActions, useAppNavigation, useAppState, type AppStateValue } from '../state/app-context';
import { keepForRecords, vaultKind } from '../storage/vault-bridge';
import { useSyncState } from '../sync/sync-provider';
import { whenIdle } from '../ui/when-idle';
import { endStartPicture, startPicture, startPictureKey } from './start-picture';

/** The window shows what a start draws, with nothing open or typed. */
function showsTheStart(window: HTMLElement): boolean {
  if (window.querySelector(':scope > [inert], .arama-sonuc')) return false;
  const search = window.querySelector<HTMLInputElement>('.topbar .search input');
  return !search || search.value === '';
}

/**
 * Given the window element; returns what Today calls once it is drawn whole
 * from a state.
 */
export function useKeptStartPicture(window: RefObject<HTMLElement | null>): (drawnFrom: AppStateValue) => void {
  const now = { state: useAppState(), navigation: useAppNavigation(), sync: useSyncState(), store: useAppActions().store };
  const current = useRef(now);
  current.current = now;
  const lastDrawn = useRef<AppStateValue | null>(null);

  return useCallback((drawnFrom: AppStateValue) => {
    endStartPicture();
    const asked = lastDrawn.current !== null;
    lastDrawn.current = drawnFrom;
    if (asked) return;
    whenIdle(() => {
      const drawn = lastDrawn.current;
      lastDrawn.current = null;
      const { state, navigation, sync, store } = current.current;
      const element = window.current;
      const start =
        store.kind === vaultKind &&
        state === drawn &&
        navigation.sekme === 'bugun' &&
        navigation.sahip === allOwners &&
        navigation.katman === null &&
        sync.yuklendi &&
        !sync.durum.acik &&
        element !== null &&
        showsTheStart(element);
      if (start) void keepForRecords(startPictureKey, state.ham, startPicture(element)).catch(() => {});
    });
  }, []);
}
