// The colour theme as stored and its application to the document, without
// the picker's hook: the page's first script applies it before anything is
// drawn.

import { localKeys, readLocal } from './local-keys';

export type Theme = 'koyu' | 'acik' | 'sistem';

/** The theme stored, dark when none is. */
export function storedTheme(): Theme {
  const value = readLocal(localKeys.tema);
  return isTheme(value) ? value : 'koyu';
}

export function isTheme(value: unknown): value is Theme {
  return value === 'koyu' || value === 'acik' || value === 'sistem';
}

export const DARK_QUERY = '(prefers-color-scheme: dark)';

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
