// The vault store when a native host answers commands, else the demo store
// over the sample data. Chosen once, at boot.

import { hasHostChannel } from '../storage/host-invoke';
import { createMemoryStore } from '../storage/memory-store';
import type { Store } from '../state/store';
import { createVaultBridge } from '../storage/vault-bridge';

export function chooseStore(): Store {
  return hasHostChannel() ? createVaultBridge() : createMemoryStore();
}
