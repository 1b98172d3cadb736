// Long lists drawn in steps: the first rows at once, more as the end of what
// is drawn comes near the view (or the keyboard focus reaches it), so a
// screen with thousands of rows lays out only the ones that can be seen.
// The rows keep their order and keys; only the tail is not drawn yet.

import type { ComponentChildren } from 'preact';
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';

/** Rows drawn in one step. */
export const DRAW_STEP = 60;
/**
 * Rows drawn at first where a list opens a screen: about a view's height, so
 * that the screen's first frame lays out no more than it shows.
 */
export const FIRST_STEP = 20;
// Distance below the view at which the next step is drawn.
const AHEAD = '800px 0px';

export interface DrawnInSteps {
  /** How many of the rows to draw now. */
  shown: number;
  /** Draws more at once, up to `index` and a step past it (a row the keyboard selects). */
  reach(index: number): void;
  /** Put after the drawn rows; nothing when every row is drawn. */
  tail: ComponentChildren;
  /** For the list's container: focus reaching the last drawn rows draws the next step. */
  onFocusIn(event: FocusEvent): void;
}

/**
 * `count` rows, drawn in steps: `first` rows, then `step` more at a time. The
 * container takes `onFocusIn`, each row the attribute `data-step-row`, and
 * `tail` goes after the rows: a `<li>` in a list, a `<div>` elsewhere (`tag`).
 * Rows that hold rows of their own (a day and its payments) give their
 * `sizes`: `first` and `step` then count what they hold, and a step draws
 * rows until that much is drawn, one at least.
 */
export function useDrawnInSteps(
  count: number,
  tag: 'li' | 'div' = 'li',
  resetOn: unknown = null,
  step = DRAW_STEP,
  first = step,
  sizes?: readonly number[],
): DrawnInSteps {
  // Another `resetOn` (a new search, say) starts again from the first step.
  const [drawn, setDrawn] = useState({ key: resetOn, limit: first });
  const limit = drawn.key === resetOn ? drawn.limit : first;
  const setLimit = (next: (value: number) => number) =>
    setDrawn((held) => ({ key: resetOn, limit: next(held.key === resetOn ? held.limit : first) }));
  const sentinel = useRef<HTMLLIElement & HTMLDivElement>(null);
  // How much the first `rows` rows hold.
  const sizeOf = (rows: number) => {
    if (!sizes) return rows;
    let size = 0;
    for (let k = 0; k < rows; k++) size += sizes[k]!;
    return size;
  };
  // The rows that start within the limit.
  const within = (limit: number) => {
    if (!sizes) return Math.min(count, limit);
    let rows = 0;
    for (let size = 0; rows < count && size < limit; rows++) size += sizes[rows]!;
    return rows;
  };
  // Without an observer nothing would draw the rest: every row at once then.
  const shown = typeof IntersectionObserver === 'undefined' ? count : within(limit);
  const more = shown < count;
  // A step more from what is drawn, which a large row may take past the limit.
  const drawnSize = sizeOf(shown);
  const stepMore = (value: number) => Math.max(value, drawnSize) + step;

  // A new observer for each step: it reports at once whether the end is
  // still near, so a fast scroll keeps drawing until the view is filled.
  useEffect(() => {
    const element = sentinel.current;
    if (!more || !element) return;
    // Measured against the scrolled main area where the list is in it: the
    // margin reaches below the view only on the element that scrolls.
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((entry) => entry.isIntersecting)) setLimit(stepMore);
      },
      { root: element.closest('main'), rootMargin: AHEAD },
    );
    observer.observe(element);
    return () => observer.disconnect();
  }, [more, limit, step, resetOn, drawnSize]);

  const reach = (index: number) => {
    const at = sizeOf(index);
    if (at >= limit - 1) setLimit(() => at + step);
  };
  const onFocusIn = (event: FocusEvent) => {
    if (!more) return;
    const target = event.target as Element | null;
    const container = event.currentTarget as Element | null;
    if (!target || !container) return;
    // The focus is among the last few drawn rows: Tab goes on into the rows
    // not drawn yet rather than past the list.
    const last = container.querySelectorAll('[data-step-row]');
    for (let k = Math.max(0, last.length - 5); k < last.length; k++) {
      if (last[k]!.contains(target)) {
        setLimit(stepMore);
        return;
      }
    }
  };
  const Tag = tag;
  const tail = more ? <Tag ref={sentinel} class="adim-sonu" aria-hidden="true" /> : null;
  return { shown, reach, tail, onFocusIn };
}

/**
 * False while the component's first frame is made, true in the callback of
 * the frame after it, so what it holds back is drawn in that second frame: a
 * panel that opens over the page draws what the view holds first, and what
 * lies below it one frame later. Not in a task between the two frames: what
 * else waits for the first frame to be on screen (a key pressed, a save's
 * comparison, a measurement of that frame) then runs before the held-back
 * part is made, not after it.
 */
export function useFirstFrameDrawn(): boolean {
  const [drawn, setDrawn] = useState(false);
  useLayoutEffect(() => {
    // The first callback runs while the first frame is made, the second
    // while the next one is, once the first is on the screen.
    let frame = requestAnimationFrame(() => {
      frame = requestAnimationFrame(() => setDrawn(true));
    });
    return () => cancelAnimationFrame(frame);
  }, []);
  return drawn;
}
