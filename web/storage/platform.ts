import { hasHostChannel } from './host-invoke';

// Read once at start: the web view's user agent names a Mac, an iPhone or an iPad.
export const isMac: boolean = typeof navigator !== 'undefined' && /Mac|iPhone|iPad/.test(navigator.userAgent);

/** True when the page runs in the program's window (the host answers
 *  commands), false in a plain browser. */
export function inShell(): boolean {
  return hasHostChannel();
}
