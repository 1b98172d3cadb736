// @vitest-environment happy-dom
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Theme } from './theme';
import { applyTheme, storedTheme, useTheme } from './theme';

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

const shownTheme = () => document.documentElement.getAttribute('data-theme');

/** A system colour-scheme preference the test can change. */
function systemPreference(dark: boolean) {
  const listeners = new Set<() => void>();
  const query = {
    get matches() {
      return dark;
    },
    addEventListener: (_: string, listener: () => void) => listeners.add(listener),
    removeEventListener: (_: string, listener: () => void) => listeners.delete(listener),
  };
  vi.spyOn(window, 'matchMedia').mockReturnValue(query as unknown as MediaQueryList);
  return {
    listeners,
    change(nowDark: boolean) {
      dark = nowDark;
      for (const listener of [...listeners]) listener();
    },
  };
}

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

  it.each<[Theme, boolean | 'unreadable', string]>([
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

describe('useTheme', () => {
  const pickers: [Theme, (t: Theme) => void][] = [];
  function Picker({ n }: { n: number }) {
    pickers[n] = useTheme();
    return null;
  }

  async function drawPickers() {
    const root = document.createElement('div');
    await act(() =>
      render(
        <>
          <Picker n={0} />
          <Picker n={1} />
        </>,
        root,
      ),
    );
    return () => render(null, root);
  }

  it('keeps every picker on the page on the theme chosen in one, stored and applied', async () => {
    systemPreference(true);
    localStorage.setItem('tesmaron.tema', 'acik');
    const unmount = await drawPickers();
    expect(pickers.map(([t]) => t)).toEqual(['acik', 'acik']);
    await act(() => pickers[1]![1]('koyu'));
    expect(pickers.map(([t]) => t)).toEqual(['koyu', 'koyu']);
    expect(localStorage.getItem('tesmaron.tema')).toBe('koyu');
    expect(shownTheme()).toBe('dark');
    unmount();
  });

  it('stores and applies a choice before the pickers draw again', async () => {
    systemPreference(true);
    const unmount = await drawPickers();
    // Outside act: no render or effect runs before the reads below.
    pickers[0]![1]('acik');
    expect(localStorage.getItem('tesmaron.tema')).toBe('acik');
    expect(shownTheme()).toBe('light');
    unmount();
  });

  it('follows the system preference while on "sistem", and stops once another is chosen', async () => {
    const system = systemPreference(true);
    const unmount = await drawPickers();
    await act(() => pickers[0]![1]('sistem'));
    expect(shownTheme()).toBe('dark');
    await act(() => system.change(false));
    expect(shownTheme()).toBe('light');
    await act(() => pickers[0]![1]('acik'));
    expect(system.listeners.size).toBe(0);
    await act(() => system.change(true));
    expect(shownTheme()).toBe('light');
    unmount();
  });
});
