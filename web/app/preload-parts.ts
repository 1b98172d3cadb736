// Once Today is drawn, the chunks of the other screens and layers are loaded
// ahead of use, so that a tab or a layer opened later does not wait for its
// chunk. Loading a chunk evaluates it, which holds the page while it runs:
// the chunks are loaded one after another, from the page's first idle moment
// on, each in a task of its own that yields to input and drawing, so a click
// that comes meanwhile waits for one chunk at most and never for all of them.
// The parts go in the order given: the screens first, as a tab is what is
// opened soonest. Before them, the locale's collation tables and number format
// are loaded (tens of milliseconds the first time in a fresh page), which a
// list sorted by name or a rate would otherwise wait for in its click. A
// chunk that fails here is asked for again when its part is drawn, which
// shows the failure.

import { prepareTurkishCollator } from '../engine';
import { prepareRateFormat } from '../text/display-texts';
import { inBackgroundTask } from '../ui/run-in-slices';
import { whenIdle } from '../ui/when-idle';
import type { LazyPart } from './lazy-part';

const nextIdleMoment = () => new Promise<void>((resolve) => whenIdle(resolve));
const nextTask = () => new Promise<void>((resolve) => inBackgroundTask(resolve));

/** Loads the parts one by one from the first idle moment on; the returned function stops before the next one. */
export function preloadWhenIdle(parts: readonly LazyPart<object>[]): () => void {
  let stopped = false;
  void (async () => {
    await nextIdleMoment();
    if (stopped) return;
    prepareTurkishCollator();
    prepareRateFormat();
    for (const part of parts) {
      if (stopped) return;
      // Already loaded or loading when it was drawn meanwhile: then this waits for that.
      await part.load().catch(() => {});
      await nextTask();
    }
  })();
  return () => {
    stopped = true;
  };
}
