// The host's updater, process and version commands. Loaded on first use, so
// a page that never looks for updates never fetches this module.
//
// While a package downloads, the host sends its progress to a channel the
// page names: each message arrives as the window event "pelko-kanal" with the
// detail {id: the channel, message: {event, data}}.

import { invoke } from './host-invoke';

export interface OfferedUpdate {
  /** The host's handle of the offered update. */
  rid: number;
  version: string;
}

export type DownloadEvent =
  | { event: 'Started'; data: { contentLength: number | null } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

const CHANNEL_EVENT = 'pelko-kanal';

// Channel ids start at a random point: a download that a page started before
// it was reloaded may still be sending to its id.
let nextChannel = 1 + Math.floor(Math.random() * 0x7fff_0000);

function isCount(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value) && value >= 0;
}

/** The event a channel message carries, or null for one that makes no sense. */
function downloadEvent(message: unknown): DownloadEvent | null {
  if (typeof message !== 'object' || message === null) return null;
  const { event, data } = message as { event?: unknown; data?: { contentLength?: unknown; chunkLength?: unknown } };
  if (event === 'Started') {
    const length = data?.contentLength;
    return { event, data: { contentLength: isCount(length) ? length : null } };
  }
  if (event === 'Progress') return isCount(data?.chunkLength) ? { event, data: { chunkLength: data.chunkLength } } : null;
  if (event === 'Finished') return { event };
  return null;
}

/** The update the host offers, or null when this program is current. */
export async function checkUpdate(): Promise<OfferedUpdate | null> {
  const reply = await invoke<{ rid?: unknown; version?: unknown } | null>('plugin:updater|check');
  if (reply === null) return null;
  if (typeof reply !== 'object' || typeof reply.rid !== 'number' || typeof reply.version !== 'string') {
    throw new Error('güncelleme bilgisi okunamadı.');
  }
  return { rid: reply.rid, version: reply.version };
}

/** Downloads, checks and installs the update; `onEvent` hears its progress. */
export async function downloadAndInstall(rid: number, onEvent: (event: DownloadEvent) => void): Promise<void> {
  const channel = nextChannel++;
  const listen = (e: Event) => {
    const detail = (e as CustomEvent<{ id?: unknown; message?: unknown } | null>).detail;
    if (detail?.id !== channel) return;
    const event = downloadEvent(detail.message);
    if (event) onEvent(event);
  };
  window.addEventListener(CHANNEL_EVENT, listen);
  try {
    await invoke('plugin:updater|download_and_install', { rid, onEvent: channel });
  } finally {
    window.removeEventListener(CHANNEL_EVENT, listen);
  }
}

/** Lets the host forget an update handle that a newer check replaced. */
export async function closeUpdate(rid: number): Promise<void> {
  await invoke('plugin:resources|close', { rid });
}

export async function restartProgram(): Promise<void> {
  await invoke('plugin:process|restart');
}

/** How the program was installed, as its build knows: "deb" for a
 *  distribution package, null for a build that updates itself. */
export async function bundleType(): Promise<string | null> {
  const type = await invoke<unknown>('plugin:app|bundle_type');
  return typeof type === 'string' ? type : null;
}

export async function programVersion(): Promise<string | null> {
  const version = await invoke<unknown>('plugin:app|version');
  return typeof version === 'string' ? version : null;
}
