// The store of the page outside the desktop window: the sample portfolio in
// memory, saved nowhere, back to the sample on every reload.

import type { Labels } from '../state/item-label';
import { sampleLabels, samplePortfolio } from '../state/sample-data';
import type { AppState, HeldRecord, Store } from '../state/store';
import { migrateLabelGradients } from '../state/label-gradients';

export function createMemoryStore(): Store {
  let state: AppState = {
    portfolio: samplePortfolio(),
    labels: migrateLabelGradients(sampleLabels) as Labels,
  };
  // What a sync pass set aside, held as it came for as long as the page lives.
  let held: readonly HeldRecord[] = [];
  const local = new Map<string, unknown>();
  return {
    kind: 'memory',
    load: async () => state,
    save: async (next, setAside, _asStored, values = {}) => {
      state = next;
      if (setAside) held = setAside;
      for (const [key, value] of Object.entries(values)) local.set(key, structuredClone(value));
    },
    setAside: () => held,
    yerel: {
      oku: async (key) => (local.has(key) ? structuredClone(local.get(key)) : null),
      yaz: async (key, value) => {
        local.set(key, structuredClone(value));
      },
    },
  };
}
