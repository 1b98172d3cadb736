// A part of the drawer that appears in place (a confirmation, a form) takes
// the focus; when it goes away with the focus inside it, the focus goes back
// to the control that had it when the part appeared, if that is still there.

import { useEffect } from 'preact/hooks';

export function useFocusReturn(): void {
  useEffect(() => {
    const before = document.activeElement;
    return () => {
      // Checked once the part has left the page.
      setTimeout(() => {
        const lost = document.activeElement === null || document.activeElement === document.body;
        if (lost && before instanceof HTMLElement && before.isConnected) before.focus();
      }, 0);
    };
  }, []);
}
