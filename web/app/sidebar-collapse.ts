// The narrow sidebar: read once at start, written back on every change, and
// toggled by its button or Ctrl/⌘+B while the focus is not in a field.

import { useCallback, useEffect, useLayoutEffect, useState } from 'preact/hooks';
import { localKeys, readLocal, writeLocal } from '../storage/local-keys';

export function readSidebarCollapsed(): boolean {
  return readLocal(localKeys.kenarDar) === '1';
}

// A storage that cannot be written keeps the flag until the page is reloaded.
function writeSidebarCollapsed(collapsed: boolean): void {
  writeLocal(localKeys.kenarDar, collapsed ? '1' : '0');
}

/** Typing goes to the field, not to the shortcut. */
export function isTypingTarget(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.isContentEditable || ['INPUT', 'TEXTAREA', 'SELECT'].includes(target.tagName);
}

export function useSidebarCollapse(): [collapsed: boolean, toggle: () => void] {
  const [collapsed, setCollapsed] = useState(readSidebarCollapsed);
  const toggle = useCallback(() => setCollapsed((c) => !c), []);

  useEffect(() => writeSidebarCollapsed(collapsed), [collapsed]);

  // Listening from the moment the shell is drawn, not a frame later.
  useLayoutEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (!(e.ctrlKey || e.metaKey) || e.altKey || e.shiftKey || e.key.toLowerCase() !== 'b') return;
      if (isTypingTarget(e.target)) return;
      e.preventDefault();
      toggle();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [toggle]);

  return [collapsed, toggle];
}
