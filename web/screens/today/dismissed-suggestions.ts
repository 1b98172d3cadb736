// Which suggestions the user put off until tomorrow ("Sonra") and which they
// closed for good ("Kapat"), kept in the web view's local storage. A value
// that cannot be read counts as none; a write that fails is dropped, so a
// dismissed suggestion then stays hidden only until the panel is drawn anew.

import type { IsoDate } from '../../engine';

export const SNOOZED_KEY = 'pelko.oneri.sonra';
export const CLOSED_KEY = 'pelko.oneri.kapali';

function readJson(key: string): unknown {
  try {
    const text = localStorage.getItem(key);
    return text === null ? null : JSON.parse(text);
  } catch {
    return null;
  }
}

function writeJson(key: string, value: unknown): void {
  try {
    localStorage.setItem(key, JSON.stringify(value));
  } catch {
    // Kept in the panel's own state for as long as it is drawn.
  }
}

const isKeyList = (value: unknown): value is string[] => Array.isArray(value) && value.every((key) => typeof key === 'string');

/** The keys snoozed today; a snooze of another day no longer counts. */
export function readSnoozed(today: IsoDate): string[] {
  const stored = readJson(SNOOZED_KEY) as { gun?: unknown; k?: unknown } | null;
  return stored !== null && typeof stored === 'object' && stored.gun === today && isKeyList(stored.k) ? stored.k : [];
}

export function writeSnoozed(today: IsoDate, keys: readonly string[]): void {
  writeJson(SNOOZED_KEY, { gun: today, k: keys });
}

export function readClosed(): string[] {
  const stored = readJson(CLOSED_KEY);
  return isKeyList(stored) ? stored : [];
}

export function writeClosed(keys: readonly string[]): void {
  writeJson(CLOSED_KEY, keys);
}
