// A screen kept hidden as `content-visibility: hidden` keeps the layout it
// had, but the browser skips its style and layout while it is hidden: what
// changes in it meanwhile (rows worked out after it was drawn, choices that
// come a frame later, the end of the frame that laid it out ahead) would be
// restyled and laid out in the frame that shows it, the click's frame. So at
// the next idle moment after such a change, a read of its geometry has the
// browser bring its style and layout up to date, unseen, and showing it
// later is mostly painting.

import type { RefObject } from 'preact';
import { useEffect } from 'preact/hooks';
import { whenIdle } from '../ui/when-idle';

/**
 * While `hidden`, the contents of `ref`'s element are laid out at the idle
 * moment after they change (and after it was hidden), not when it is shown.
 */
export function useLaidOutWhileHidden(ref: RefObject<HTMLElement | null>, hidden: boolean): void {
  useEffect(() => {
    const element = ref.current;
    if (!hidden || !element) return;
    let asked = false;
    let stopped = false;
    const layOutWhenIdle = () => {
      if (asked) return;
      asked = true;
      whenIdle(() => {
        asked = false;
        if (stopped) return;
        // A box inside the hidden part: reading it lays the part out whole.
        (element.firstElementChild ?? element).getBoundingClientRect();
      });
    };
    layOutWhenIdle();
    const observer = new MutationObserver(layOutWhenIdle);
    observer.observe(element, { subtree: true, childList: true, attributes: true, characterData: true });
    return () => {
      stopped = true;
      observer.disconnect();
    };
  }, [ref, hidden]);
}
