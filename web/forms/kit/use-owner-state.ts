// The profile a form gives its item: the edited item's own, else the profile
// chosen for new items. Taken once, when the form mounts.

import { useState } from 'preact/hooks';
import { useAppState } from '../../state/app-context';
import { ownerIdOf } from '../../state/profiles';

export function useOwnerState(duzenle?: string): [string, (ownerId: string) => void] {
  const { data, yeniSahip } = useAppState();
  return useState(() => (duzenle ? ownerIdOf(data.portfolio, duzenle) : yeniSahip));
}
