// The vault store when a native host answers commands, else the demo store
// over the sample data. Chosen once, at boot.

import { hasHostChannel } from '../storage/host-invoke';
import { createMemoryStore } from '../storage/memory-store';
import type { AppState, Store } from '../state/store';
import { createVaultBridge } from '../storage/vault-bridge';
import { nextFrameDrawn } from '../ui/next-frame';

// A page that draws no frames (hidden, minimised) saves after this long at most.
const SAVE_FRAME_WAIT_MS = 100;

export function chooseStore(): Store {
  return hasHostChannel() ? createVaultBridge(() => nextFrameDrawn(SAVE_FRAME_WAIT_MS)) : createMemoryStore();
}

/**
 * The store with its first load already asked for, so that the vault's
 * answers are on their way while the page draws its first frame. The first
 * `load()` takes that answer (or its failure); later ones load afresh.
 */
export function loadingAhead(store: Store): Store {
  let ahead: Promise<AppState> | null = store.load();
  // Not an unhandled failure: the first caller of `load()` receives it.
  ahead.catch(() => {});
  return {
    ...store,
    load: () => {
      const first = ahead;
      ahead = null;
      return first ?? store.load();
    },
  };
}
