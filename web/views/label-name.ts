// What an item is called on the screens.

import type { Labels } from '../state/item-label';

/** The label's name, else the fallback (the item id unless given). */
export function labelName(labels: Labels, id: string, fallback: string = id): string {
  return labels.get(id)?.name || fallback;
}
