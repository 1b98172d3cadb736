// The colour theme: kept in local storage, dark unless the user chose
// otherwise, and applied to the document before anything is drawn. Every
// theme switch on the page follows one window event, so they always agree.

import { useEffect, useState } from 'preact/hooks';

export type Theme = 'koyu' | 'acik' | 'sistem';

export const themeChoices: readonly { id: Theme; label: string }[] = [
  { id: 'koyu', label: 'Koyu' },
  { id: 'acik', label: 'Açık' },
  { id: 'sistem', label: 'Sistem' },
];

const THEME_KEY = 'tesmaron.tema';
const THEME_EVENT = 'tesmaron-tema';
const DARK_QUERY = '(prefers-color-scheme: dark)';

export function storedTheme(): Theme {
  try {
    const value = localStorage.getItem(THEME_KEY);
    if (value === 'koyu' || value === 'acik' || value === 'sistem') return value;
  } catch {
    // An unreadable storage reads as the default.
  }
  return 'koyu';
}

function systemPrefersDark(): boolean {
  try {
    return window.matchMedia(DARK_QUERY).matches;
  } catch {
    return true;
  }
}

export function applyTheme(theme: Theme): void {
  const dark = theme === 'koyu' || (theme === 'sistem' && systemPrefersDark());
  document.documentElement.setAttribute('data-theme', dark ? 'dark' : 'light');
}

function storeTheme(theme: Theme): void {
  try {
    localStorage.setItem(THEME_KEY, theme);
  } catch {
    // The theme still applies until the page is reloaded.
  }
}

/** The current theme and its setter; a change reaches every switch on the page. */
export function useTheme(): [Theme, (theme: Theme) => void] {
  const [theme, setTheme] = useState(storedTheme);

  useEffect(() => {
    const onChoice = (e: Event) => setTheme((e as CustomEvent<Theme>).detail);
    window.addEventListener(THEME_EVENT, onChoice);
    return () => window.removeEventListener(THEME_EVENT, onChoice);
  }, []);

  useEffect(() => {
    applyTheme(theme);
    storeTheme(theme);
    if (theme !== 'sistem') return;
    let query: MediaQueryList;
    try {
      query = window.matchMedia(DARK_QUERY);
    } catch {
      return;
    }
    const follow = () => applyTheme('sistem');
    query.addEventListener('change', follow);
    return () => query.removeEventListener('change', follow);
  }, [theme]);

  const choose = (next: Theme) => {
    window.dispatchEvent(new CustomEvent(THEME_EVENT, { detail: next }));
  };
  return [theme, choose];
}
