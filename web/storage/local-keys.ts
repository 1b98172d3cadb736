// Every key the page keeps in the web view's local storage, in one place, and
// the two ways to reach them. Local storage holds only preferences: the
// sign-in tokens and the sync state are local values of the vault.
//
// A storage that cannot be read counts as holding nothing, so every reader
// falls back to its default; a write that fails is dropped.

export const localKeys = {
  /** "koyu", "acik" or "sistem". */
  tema: 'tesmaron.tema',
  /** "0" turns error reports off; anything else leaves them on. */
  hataRaporu: 'tesmaron.hataRaporu',
  /** "1" while the sidebar is collapsed. */
  kenarDar: 'tesmaron.kenar-dar',
  /** Setup wizard progress, JSON {adim, bitti}. */
  kurulum: 'tesmaron.kurulum',
  /** Suggestions put off for a day, JSON {gun, k}. */
  oneriSonra: 'pelko.oneri.sonra',
  /** Suggestions closed for good, a JSON list of keys. */
  oneriKapali: 'pelko.oneri.kapali',
} as const;

export type LocalKey = (typeof localKeys)[keyof typeof localKeys];

/** The stored text, or null when there is none or the storage cannot be read. */
export function readLocal(key: LocalKey): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

/** Whether the value was written: a storage that is full or switched off keeps the preference only until the page goes. */
export function writeLocal(key: LocalKey, value: string): boolean {
  try {
    localStorage.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

/** Deleting all data clears this program's preferences but keeps the theme;
 *  the suggestion choices carry the product's word and stay too. */
const DATA_KEY_PREFIX = 'tesmaron.';
const KEPT_ON_WIPE: ReadonlySet<string> = new Set([localKeys.tema]);

export function clearLocalDataKeys(): void {
  try {
    const doomed: string[] = [];
    for (let k = 0; k < localStorage.length; k++) {
      const key = localStorage.key(k);
      if (key !== null && key.startsWith(DATA_KEY_PREFIX) && !KEPT_ON_WIPE.has(key)) doomed.push(key);
    }
    for (const key of doomed) localStorage.removeItem(key);
  } catch {
    // Nothing to clear in a storage that cannot be reached.
  }
}
