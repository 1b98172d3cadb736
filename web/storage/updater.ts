// The application update flow as one state per page that screens follow.
// Checking and installing are not wired to the host yet: the state stays
// "bos" and the calls below change nothing.

import { useEffect, useState } from 'preact/hooks';

export type UpdaterState =
  | { tur: 'bos' }
  | { tur: 'bakiliyor' }
  | { tur: 'guncel'; zaman: number }
  | { tur: 'var'; surum: string }
  | { tur: 'iniyor'; surum: string; yuzde: number | null }
  | { tur: 'kuruluyor'; surum: string }
  | { tur: 'hata'; mesaj: string; surum?: string };

let state: UpdaterState = { tur: 'bos' };
const listeners = new Set<(next: UpdaterState) => void>();

export function updaterState(): UpdaterState {
  return state;
}

/** Makes `next` the page's update state and tells every follower. */
export function setUpdaterState(next: UpdaterState): void {
  state = next;
  for (const listener of listeners) listener(next);
}

/** The current update state, drawn again on every change. */
export function useUpdater(): UpdaterState {
  const [current, setCurrent] = useState(state);
  useEffect(() => {
    listeners.add(setCurrent);
    setCurrent(state);
    return () => {
      listeners.delete(setCurrent);
    };
  }, []);
  return current;
}

/** Quiet checks in the background; once per page, only inside the shell. */
export function startUpdateChecks(): void {}

/** Downloads and installs the offered update, then restarts. */
export async function installUpdate(): Promise<void> {}
