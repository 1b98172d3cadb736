// Preact runs effects after the next frame, with a 100 ms timer as a fallback
// for when no frame comes. Under happy-dom, a file whose last test left such
// an effect pending would have that timer fire after the environment is gone
// (no cancelAnimationFrame any more) and fail the run with an uncaught error:
// let it fire before the file ends.
import { afterAll } from 'vitest';

afterAll(async () => {
  if (typeof window === 'undefined') return;
  await new Promise((resolve) => setTimeout(resolve, 120));
});
