// A filter chip of the quick sheet: pressed while its filter is chosen.

import type { ComponentChildren } from 'preact';

export function QuickChip({ secili, onPress, children }: { secili: boolean; onPress: () => void; children?: ComponentChildren }) {
  return (
    <button type="button" class={secili ? 'hz-cip secili' : 'hz-cip'} aria-pressed={secili ? 'true' : 'false'} onClick={onPress}>
      {children}
    </button>
  );
}
