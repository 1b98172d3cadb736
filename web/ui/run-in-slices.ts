// Long work the page needs soon but not in this frame (the search box's
// index of a large portfolio, say) run in slices of a few milliseconds, each
// in an idle moment of its own: a key pressed meanwhile is handled, and its
// frame drawn, after the slice that is running, not after the whole work.

import type { Steps } from '../views/kept-per-state';

// Work in one slice, in milliseconds: well inside a frame.
const SLICE_MS = 4;

/** Runs pieces of `steps` for about `ms` milliseconds: the result if they ended, else undefined. */
export function runFor<T>(steps: Steps<T>, ms: number): { value: T } | undefined {
  const end = performance.now() + ms;
  for (;;) {
    const step = steps.next();
    if (step.done) return { value: step.value };
    if (performance.now() >= end) return undefined;
  }
}

// The next slice when the page is idle: after the frame a key or a click
// asked for, never before it. A page that is never idle still gets a slice
// now and then.
function whenIdle(run: () => void): () => void {
  if (typeof requestIdleCallback === 'function') {
    const id = requestIdleCallback(run, { timeout: 100 });
    return () => cancelIdleCallback(id);
  }
  const id = setTimeout(run, 0);
  return () => clearTimeout(id);
}

/**
 * Runs `steps` slice by slice, then hands the result to `done`. Returns a
 * function that stops the work; `done` is then never called.
 */
export function runInSlices<T>(steps: Steps<T>, done: (value: T) => void): () => void {
  let cancel = () => {};
  const slice = () => {
    const result = runFor(steps, SLICE_MS);
    if (result) done(result.value);
    else cancel = whenIdle(slice);
  };
  cancel = whenIdle(slice);
  return () => cancel();
}
