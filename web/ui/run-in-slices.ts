// Long work the page needs soon but not in this frame (the search box's
// index of a large portfolio, say) run in slices of a few milliseconds, each a
// task of its own: a key pressed meanwhile is handled, and its frame drawn,
// after the slice that is running, not after the whole work.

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

/**
 * Runs `steps` slice by slice, then hands the result to `done`. Returns a
 * function that stops the work; `done` is then never called.
 */
export function runInSlices<T>(steps: Steps<T>, done: (value: T) => void): () => void {
  // A message to itself starts the next slice as a task of its own, without
  // the minimum delay a chain of timers is given.
  const channel = new MessageChannel();
  let stopped = false;
  const stop = () => {
    stopped = true;
    channel.port1.close();
  };
  channel.port1.onmessage = () => {
    if (stopped) return;
    const result = runFor(steps, SLICE_MS);
    if (result) {
      stop();
      done(result.value);
    } else channel.port2.postMessage(null);
  };
  channel.port2.postMessage(null);
  return stop;
}
