// The colour theme as the pickers offer it: its choices and the hook every
// picker shares. Storing it and applying it to the document, which the first
// script does before anything is drawn, is `storage/stored-theme.ts`'s.

import { useCallback, useEffect, useState } from 'preact/hooks';
import { localKeys, writeLocal } from '../storage/local-keys';
import { applyTheme, DARK_QUERY, isTheme, storedTheme, type Theme } from '../storage/stored-theme';

export type { Theme } from '../storage/stored-theme';
export { applyTheme, storedTheme } from '../storage/stored-theme';

export const themeChoices: readonly { id: Theme; label: string }[] = [
  { id: 'koyu', label: 'Koyu' },
  { id: 'acik', label: 'Açık' },
  { id: 'sistem', label: 'Sistem' },
];

/** Sent on the window with the chosen theme as detail; every picker follows it. */
export const THEME_EVENT = 'tesmaron-tema';

// The last theme chosen on this page. A picker drawn after a choice starts
// from it, not from storage, which may have refused the write.
let chosen: Theme | null = null;

/** The current theme and its setter; every picker on the page agrees. */
export function useTheme(): [Theme, (theme: Theme) => void] {
  const [theme, setTheme] = useState<Theme>(() => chosen ?? storedTheme());

  useEffect(() => {
    const follow = (event: Event) => {
      const detail = (event as CustomEvent<unknown>).detail;
      if (isTheme(detail)) setTheme(detail);
    };
    window.addEventListener(THEME_EVENT, follow);
    return () => window.removeEventListener(THEME_EVENT, follow);
  }, []);

  useEffect(() => {
    applyTheme(theme);
    if (theme !== 'sistem') return;
    let query: MediaQueryList;
    try {
      query = window.matchMedia(DARK_QUERY);
    } catch {
      return;
    }
    const reapply = () => applyTheme('sistem');
    query.addEventListener('change', reapply);
    return () => query.removeEventListener('change', reapply);
  }, [theme]);

  // Stored and applied as the choice is made, not a frame later from the
  // effect: a reload or a closed window right after the click keeps it.
  const choose = useCallback((next: Theme) => {
    chosen = next;
    writeLocal(localKeys.tema, next);
    applyTheme(next);
    window.dispatchEvent(new CustomEvent(THEME_EVENT, { detail: next }));
  }, []);

  return [theme, choose];
}
