// Which suggestions the user put off until tomorrow ("Sonra") and which they
// closed for good ("Kapat"), kept in the web view's local storage. A value
// that cannot be read counts as none; a write that fails is dropped, so a
// dismissed suggestion then stays hidden only until the panel is drawn anew.

import type { IsoDate } from '../../engine';
import { localKeys, readLocal, writeLocal, type LocalKey } from '../../storage/local-keys';

function readJson(key: LocalKey): unknown {
  const text = readLocal(key);
  if (text === null) return null;
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

const isKeyList = (value: unknown): value is string[] => Array.isArray(value) && value.every((key) => typeof key === 'string');

/** The keys snoozed today; a snooze of another day no longer counts. */
export function readSnoozed(today: IsoDate): string[] {
  const stored = readJson(localKeys.oneriSonra) as { gun?: unknown; k?: unknown } | null;
  return stored !== null && typeof stored === 'object' && stored.gun === today && isKeyList(stored.k) ? stored.k : [];
}

export function writeSnoozed(today: IsoDate, keys: readonly string[]): void {
  writeLocal(localKeys.oneriSonra, JSON.stringify({ gun: today, k: keys }));
}

export function readClosed(): string[] {
  const stored = readJson(localKeys.oneriKapali);
  return isKeyList(stored) ? stored : [];
}

export function writeClosed(keys: readonly string[]): void {
  writeLocal(localKeys.oneriKapali, JSON.stringify(keys));
}
