// The colour theme: kept in local storage, dark unless the user chose
// otherwise, and applied to the document before anything is drawn.

export type Theme = 'koyu' | 'acik' | 'sistem';

const THEME_KEY = 'tesmaron.tema';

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
    return window.matchMedia('(prefers-color-scheme: dark)').matches;
  } catch {
    return true;
  }
}

export function applyTheme(theme: Theme): void {
  const dark = theme === 'koyu' || (theme === 'sistem' && systemPrefersDark());
  document.documentElement.setAttribute('data-theme', dark ? 'dark' : 'light');
}
