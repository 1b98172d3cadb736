// Once Today is drawn, the chunks of the other screens and layers are asked
// for together at the page's first idle moment: they arrive side by side and
// each is evaluated as it comes, so that a tab or a layer opened later does
// not wait for its chunk. A chunk that fails here is asked for again when its
// part is drawn, which shows the failure.

import type { LazyPart } from './lazy-part';

function whenIdle(run: () => void): void {
  if (typeof requestIdleCallback === 'function') requestIdleCallback(run, { timeout: 1000 });
  else setTimeout(run, 0);
}

/** Asks for the parts when idle; the returned function calls that off if it has not happened yet. */
export function preloadWhenIdle(parts: readonly LazyPart<object>[]): () => void {
  let stopped = false;
  whenIdle(() => {
    if (stopped) return;
    for (const part of parts) part.load().catch(() => {});
  });
  return () => {
    stopped = true;
  };
}
