// How far the setup wizard got, kept in local storage so that the wizard, the
// Today checklist and Settings agree across reloads. Each write tells the page
// through the window event "tesmaron-kurulum"; readers listen for it.

export interface SetupProgress {
  /** The wizard's current step. */
  adim: number;
  /** Setup finished or hidden. */
  bitti: boolean;
}

import { localKeys, readLocal, writeLocal } from './local-keys';

export const SETUP_PROGRESS_EVENT = 'tesmaron-kurulum';

const initial: SetupProgress = { adim: 0, bitti: false };

function fromStored(text: string | null): SetupProgress {
  if (text === null) return { ...initial };
  let stored: unknown;
  try {
    stored = JSON.parse(text);
  } catch {
    return { ...initial };
  }
  if (typeof stored !== 'object' || stored === null) return { ...initial };
  const { adim, bitti } = stored as { adim?: unknown; bitti?: unknown };
  const step = Number(adim);
  return { adim: Number.isNaN(step) ? 0 : step, bitti: Boolean(bitti) };
}

export function readSetupProgress(): SetupProgress {
  return fromStored(readLocal(localKeys.kurulum));
}

/** Merges the patch over the stored progress; a storage that cannot be written drops both the write and the event. */
export function writeSetupProgress(patch: Partial<SetupProgress>): void {
  if (!writeLocal(localKeys.kurulum, JSON.stringify({ ...readSetupProgress(), ...patch }))) return;
  window.dispatchEvent(new CustomEvent(SETUP_PROGRESS_EVENT));
}
