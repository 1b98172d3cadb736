import { hasHostChannel } from './host-invoke';

// What the page says differently on a Mac: the shortcut modifier and where
// the vault's key is kept. Everywhere else it runs on Linux.

/** Read once at start: the web view's user agent names a Mac, an iPhone or an iPad. */
export const isMac: boolean = typeof navigator !== 'undefined' && /Mac|iPhone|iPad/.test(navigator.userAgent);

/** The label of a Ctrl/⌘ shortcut: "⌘B" on a Mac, "Ctrl+B" elsewhere. */
export function shortcutLabel(letter: string): string {
  return isMac ? `⌘${letter}` : `Ctrl+${letter}`;
}

/** Where the vault's key is bound; the setup text reads "… ve <this> bağlı". */
export const keyStoreWording: string = isMac ? 'Mac kullanıcı hesabına (Anahtar Zinciri)' : 'Linux kullanıcı hesabına';

export const osName: string = isMac ? 'macOS' : 'Linux';

/** True when the page runs in the program's window (the host answers
 *  commands), false in a plain browser. */
export function inShell(): boolean {
  return hasHostChannel();
}
