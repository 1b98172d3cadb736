// Error reports to the hosted backend while the user leaves the switch on:
// at most ten a page load, each kind of failure once, personal data masked.
//
// A report goes out under the publishable key alone. It never carries the
// user's tokens, signed in or not: a report says nothing of whose it is.

import { localKeys, readLocal, writeLocal } from '../storage/local-keys';
import { inShell, isMac } from '../storage/platform';
import { appVersion } from '../storage/updater';
import { backendConfig } from './backend/backend-config';
import { errorReportRow, reportedError, type ErrorReportRow } from './error-report-row';

/** Where a failure was caught: "global", "söz" (a promise nobody awaited), "ekran". */
export type ReportPlace = 'global' | 'söz' | 'ekran';

const MAX_REPORTS = 10;

let enabled: boolean | null = null;
let installed = false;
// A report's version when the host cannot tell it.
const UNKNOWN_VERSION = '?';
const sentKeys = new Set<string>();

export function errorReportsEnabled(): boolean {
  return readLocal(localKeys.hataRaporu) !== '0';
}

/** Stored for the next start and applied at once. */
export function setErrorReports(on: boolean): void {
  enabled = on;
  writeLocal(localKeys.hataRaporu, on ? '1' : '0');
}

function send(thrown: unknown, place: string | null): void {
  enabled ??= errorReportsEnabled();
  if (!enabled || sentKeys.size >= MAX_REPORTS) return;
  const error = reportedError(thrown);
  const platform = isMac ? 'macos' : 'linux';
  const row = errorReportRow(error, place, { platform, surum: UNKNOWN_VERSION });
  const key = `${row.tur}|${row.mesaj ?? ''}`;
  if (sentKeys.has(key)) return;
  sentKeys.add(key);
  // The version is asked of the host with the first report, not while the
  // page starts; every report waits for it.
  void appVersion().then((surum) => post(surum === null ? row : errorReportRow(error, place, { platform, surum })));
}

function post(row: ErrorReportRow): void {
  try {
    fetch(`${backendConfig.url}/rest/v1/hata_raporlari`, {
      method: 'POST',
      headers: {
        apikey: backendConfig.anahtar,
        Authorization: `Bearer ${backendConfig.anahtar}`,
        'Content-Type': 'application/json',
        Prefer: 'return=minimal',
      },
      body: JSON.stringify(row),
    }).catch(() => {});
  } catch {
    // A report that cannot leave is dropped.
  }
}

/** Reports one failure; only in the program's window. */
export function reportError(thrown: unknown, place: ReportPlace | null): void {
  if (inShell()) send(thrown, place);
}

/**
 * The browser's notice that a resize observer's callback changed the layout
 * it was told of, so that some notices wait for the next frame. It comes as
 * an error event without an error, is no failure of the page, and nothing
 * can be done about it from a report.
 */
function harmlessNotice(event: ErrorEvent): boolean {
  return event.error == null && /^ResizeObserver loop (completed with undelivered notifications|limit exceeded)/.test(event.message);
}

/** Called once at boot, before the first render. */
export function installErrorReporting(): void {
  if (installed) return;
  installed = true;
  enabled = errorReportsEnabled();
  if (!inShell()) return;
  window.addEventListener('error', (event) => {
    if (!harmlessNotice(event)) reportError(event.error ?? event.message, 'global');
  });
  window.addEventListener('unhandledrejection', (event) => reportError(event.reason, 'söz'));
}
