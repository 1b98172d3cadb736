// Error reports from the page. Failures nobody caught are routed to
// `reportError` with where they surfaced; sending is not wired up yet, so a
// report goes nowhere.

import { hasHostChannel } from './host-invoke';

/** Where a failure was caught: "global", "söz" (an unhandled promise) or "ekran". */
export function reportError(_error: unknown, _place: string): void {}

let installed = false;

/** Called once by the page boot; only inside the shell do reports exist. */
export function installErrorReporting(): void {
  if (installed || !hasHostChannel()) return;
  installed = true;
  window.addEventListener('error', (e) => reportError(e.error ?? e.message, 'global'));
  window.addEventListener('unhandledrejection', (e) => reportError(e.reason, 'söz'));
}
