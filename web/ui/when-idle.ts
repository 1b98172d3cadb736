// The page's idle moments: work that can wait (drawing ahead, loading ahead,
// keeping what was drawn) runs when the page has nothing else to do. Where
// the engine has no idle callbacks (WebKitGTK 2.50's, in the program's
// window, has none by default), it runs in a task of its own instead: after
// the task that asked for it, but not necessarily after that task's frame.

/** Runs `run` once the page is idle, or after a second at the latest. */
export function whenIdle(run: () => void): void {
  if (typeof requestIdleCallback === 'function') requestIdleCallback(run, { timeout: 1000 });
  else setTimeout(run, 0);
}
