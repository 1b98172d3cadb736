// The vault store when a native host answers commands, else the demo store
// over the sample data. Chosen once, at boot.

import { hasHostChannel } from '../services/host-invoke';
import { createMemoryStore } from '../services/memory-store';
import type { Store } from '../state/store';
import { createVaultBridge } from '../services/vault-bridge';

export function chooseStore(): Store {
  return hasHostChannel() ? createVaultBridge() : createMemoryStore();
}
