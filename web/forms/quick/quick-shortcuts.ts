// Ctrl+D reports a payment and Ctrl+E enters a statement (⌘ on a Mac), from
// anywhere unless another layer than the quick sheet is open.

import { useLayoutEffect, useRef } from 'preact/hooks';
import { useAppNavigation } from '../../state/app-context';
import type { Layer } from '../../state/layer';
import { isMac } from '../../storage/platform';

export type QuickMode = 'odeme' | 'ekstre';

type Keys = Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey'>;

/** The mode a key press opens the quick sheet in, or null when it is no shortcut here. */
export function quickShortcutMode(e: Keys, katman: Layer | null, mac: boolean): QuickMode | null {
  if (!(mac ? e.metaKey : e.ctrlKey) || e.altKey || e.shiftKey) return null;
  const key = e.key.toLowerCase();
  const mode = key === 'd' ? 'odeme' : key === 'e' ? 'ekstre' : null;
  if (mode === null || (katman !== null && katman.type !== 'hizli')) return null;
  return mode;
}

export function useQuickShortcuts(): void {
  const { katman, open } = useAppNavigation();
  const latest = useRef({ katman, open });
  latest.current = { katman, open };
  // Listening from the moment the shell is drawn, not a frame later.
  useLayoutEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const mode = quickShortcutMode(e, latest.current.katman, isMac);
      if (mode === null) return;
      e.preventDefault();
      latest.current.open({ type: 'hizli', mod: mode });
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}
