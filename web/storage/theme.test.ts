// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { applyTheme, storedTheme } from './theme';

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

describe('theme', () => {
  it.each([
    ['acik', 'acik'],
    ['sistem', 'sistem'],
    ['koyu', 'koyu'],
    ['mavi', 'koyu'],
    [null, 'koyu'],
  ])('stored %s reads as %s', (stored, theme) => {
    if (stored !== null) localStorage.setItem('tesmaron.tema', stored);
    expect(storedTheme()).toBe(theme);
  });

  it.each<['koyu' | 'acik' | 'sistem', boolean | 'unreadable', string]>([
    ['koyu', false, 'dark'],
    ['acik', true, 'light'],
    ['sistem', true, 'dark'],
    ['sistem', false, 'light'],
    ['sistem', 'unreadable', 'dark'],
  ])('%s with a dark system preference %s is %s', (theme, prefersDark, attribute) => {
    vi.spyOn(window, 'matchMedia').mockImplementation((query: string) => {
      if (prefersDark === 'unreadable') throw new Error('no media queries');
      return { matches: query === '(prefers-color-scheme: dark)' && prefersDark } as MediaQueryList;
    });
    applyTheme(theme);
    expect(document.documentElement.getAttribute('data-theme')).toBe(attribute);
  });
});
