// The update flow as one state per page: check, download with progress,
// install, restart. The update card and the settings screen both draw it.

import { useEffect, useState } from 'preact/hooks';
import { failureText } from '../text/failure-text';
import { inShell } from './platform';

export type UpdaterState =
  | { kind: 'bos' }
  | { kind: 'bakiliyor' }
  | { kind: 'guncel'; checkedAt: number }
  | { kind: 'var'; version: string }
  | { kind: 'iniyor'; version: string; percent: number | null }
  | { kind: 'kuruluyor'; version: string }
  | { kind: 'hata'; message: string; version?: string };

const FIRST_CHECK_DELAY_MS = 5_000;
const CHECK_EVERY_MS = 720 * 60_000;

const commands = () => import('./updater-commands');

let state: UpdaterState = { kind: 'bos' };
const listeners = new Set<(state: UpdaterState) => void>();
/** The update found by the last successful check. */
let kept: { rid: number; version: string } | null = null;
let checksStarted = false;

function setState(next: UpdaterState): void {
  state = next;
  for (const listener of [...listeners]) listener(next);
}

// A second check or install while one runs would overwrite its progress with
// a result that no longer holds (the host refuses a second download outright).
function busy(): boolean {
  return state.kind === 'bakiliyor' || state.kind === 'iniyor' || state.kind === 'kuruluyor';
}

/** The current updater state, drawn again on every change. */
export function useUpdater(): UpdaterState {
  const [current, setCurrent] = useState(state);
  useEffect(() => {
    listeners.add(setCurrent);
    setCurrent(state);
    return () => {
      listeners.delete(setCurrent);
    };
  }, []);
  return current;
}

/** A quiet check leaves no trace when it fails; one the user asked for shows why. */
export async function checkForUpdate(quiet = false): Promise<void> {
  if (!inShell() || busy()) return;
  const before = state;
  setState({ kind: 'bakiliyor' });
  try {
    const host = await commands();
    const offered = await host.checkUpdate();
    const replaced = kept;
    kept = offered ? { rid: offered.rid, version: offered.version } : null;
    if (replaced && replaced.rid !== offered?.rid) host.closeUpdate(replaced.rid).catch(() => {});
    setState(offered ? { kind: 'var', version: offered.version } : { kind: 'guncel', checkedAt: Date.now() });
  } catch (failure) {
    setState(quiet ? before : { kind: 'hata', message: 'Güncelleme denetlenemedi: ' + failureText(failure) });
  }
}

/** A total of 0 is no total: the host sends 0 when the server announces an empty length. */
function percent(received: number, total: number | null): number | null {
  return total ? Math.min(100, Math.round((received * 100) / total)) : null;
}

export async function installUpdate(): Promise<void> {
  const update = kept;
  if (!update || busy()) return;
  const { version: version } = update;
  let total: number | null = null;
  let received = 0;
  setState({ kind: 'iniyor', version: version, percent: null });
  try {
    const host = await commands();
    await host.downloadAndInstall(update.rid, (event) => {
      if (event.event === 'Started') {
        total = event.data.contentLength;
      } else if (event.event === 'Progress') {
        received += event.data.chunkLength;
        setState({ kind: 'iniyor', version: version, percent: percent(received, total) });
      } else {
        setState({ kind: 'kuruluyor', version: version });
      }
    });
    await host.restartProgram();
  } catch (failure) {
    setState({ kind: 'hata', version: version, message: 'Güncelleme kurulamadı: ' + failureText(failure) });
  }
}

/** Once per page, in the program's window only: a quiet check 5 seconds from
 *  now, then one every 720 minutes. */
export function startUpdateChecks(): void {
  if (checksStarted || !inShell()) return;
  checksStarted = true;
  setTimeout(() => {
    // Asked here, away from the start, so that the settings know it when opened.
    void updatesFromPackageManager();
    void checkForUpdate(true);
    setInterval(() => void checkForUpdate(true), CHECK_EVERY_MS);
  }, FIRST_CHECK_DELAY_MS);
}

let version: Promise<string | null> | null = null;

/** The program's version text; null outside the program's window or when the host cannot tell. */
export function appVersion(): Promise<string | null> {
  if (!inShell()) return Promise.resolve(null);
  version ??= commands()
    .then((host) => host.programVersion())
    .catch(() => null)
    .then((text) => {
      if (text === null) version = null;
      return text;
    });
  return version;
}

let packaged: Promise<boolean> | null = null;
let packagedAnswer: boolean | undefined;

/** True in a distribution package's build: the system's package manager
 *  updates the program, and its own updater neither checks nor downloads.
 *  A host that cannot tell counts as a build that updates itself. */
export function updatesFromPackageManager(): Promise<boolean> {
  if (!inShell()) return Promise.resolve(false);
  packaged ??= commands()
    .then((host) => host.bundleType())
    .then(
      (type) => type === 'deb',
      () => false,
    )
    .then((yes) => (packagedAnswer = yes));
  return packaged;
}

/** The answer `ask` gives, for a screen: `initial` until it comes. */
function useAnswer<T>(ask: () => Promise<T>, initial: T): T {
  const [answer, setAnswer] = useState(initial);
  useEffect(() => {
    let live = true;
    void ask().then((value) => {
      if (live) setAnswer(value);
    });
    return () => {
      live = false;
    };
  }, [ask]);
  return answer;
}

/** updatesFromPackageManager for a screen: drawn at once with the host's
 *  answer when it is in, else false until it comes. */
export function useUpdatesFromPackageManager(): boolean {
  return useAnswer(updatesFromPackageManager, packagedAnswer ?? false);
}

/** appVersion for a screen: null until the host has answered. */
export function useAppVersion(): string | null {
  return useAnswer(appVersion, null);
}
