// Closes a pop-up on Escape and on a mouse press outside it. While a modal
// lies over the screen (the screen is inert), both belong to the modal.

import type { RefObject } from 'preact';
import { useLayoutEffect, useRef } from 'preact/hooks';

/** `spared`: a press on such a target is not a press outside (the button that toggles the pop-up, the day cells). */
export type DismissedBy = 'escape' | 'press';

export function useDismiss(
  box: RefObject<HTMLElement | null>,
  active: boolean,
  close: (by: DismissedBy) => void,
  spared: (target: Element) => boolean = () => false,
): void {
  const latest = useRef({ close, spared });
  latest.current = { close, spared };

  // Listening from the moment the pop-up is drawn: an Escape pressed before
  // the next frame would otherwise go nowhere.
  useLayoutEffect(() => {
    if (!active) return;
    const covered = () => box.current?.closest('[inert]') != null;
    const onPress = (event: MouseEvent) => {
      const target = event.target;
      if (!(target instanceof Element) || covered()) return;
      if (box.current?.contains(target) || latest.current.spared(target)) return;
      latest.current.close('press');
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape' && !covered()) latest.current.close('escape');
    };
    document.addEventListener('mousedown', onPress);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('mousedown', onPress);
      document.removeEventListener('keydown', onKey);
    };
  }, [active, box]);
}
