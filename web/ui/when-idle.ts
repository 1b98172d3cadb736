// The page's idle moments: work that can wait (drawing ahead, loading ahead,
// keeping what was drawn) runs when the page has nothing else to do.

/** Runs `run` once the page is idle, or after a second at the latest. */
export function whenIdle(run: () => void): void {
  if (typeof requestIdleCallback === 'function') requestIdleCallback(run, { timeout: 1000 });
  else setTimeout(run, 0);
}
