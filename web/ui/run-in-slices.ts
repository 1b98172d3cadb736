// Long work the page needs soon but not in this frame (the search box's
// index of a large portfolio, say) run in slices of a few milliseconds, each
// a task of its own: a key pressed meanwhile is handled, and its frame
// drawn, after the slice that is running, not after the whole work.

import type { Steps } from '../state/selector';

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

interface TaskScheduler {
  postTask(run: () => void, options: { priority: 'background'; signal: AbortSignal }): Promise<unknown>;
}

/**
 * Runs `run` in a task behind every frame and input the page has to handle
 * (a background task where the browser has them), without the minimum delay
 * a chain of timers is given. The returned function calls it off.
 */
export function inBackgroundTask(run: () => void): () => void {
  const scheduler = (globalThis as { scheduler?: TaskScheduler }).scheduler;
  if (typeof scheduler?.postTask === 'function') {
    const stop = new AbortController();
    scheduler.postTask(run, { priority: 'background', signal: stop.signal }).catch(() => {});
    return () => stop.abort();
  }
  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    channel.port1.close();
    run();
  };
  channel.port2.postMessage(null);
  return () => channel.port1.close();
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
    else cancel = inBackgroundTask(slice);
  };
  cancel = inBackgroundTask(slice);
  return () => cancel();
}
