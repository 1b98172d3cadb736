// Which items' labels differ between two label maps. A list made of one
// piece per item asks again the items whose figures changed, and those whose
// label did: an edit dates or renames one label but makes a new map of
// every label, so the items whose label is not the very same are found once
// per pair of maps, for every list and month that asks.

import { portfolioItemId, type PortfolioLinks } from '../engine';
import type { Labels } from '../state/item-label';

const NONE: readonly number[] = Object.freeze([]);

const found = new WeakMap<Labels, WeakMap<Labels, { links: PortfolioLinks; positions: readonly number[] }>>();

/** The positions of the links' items whose label in `after` is not the very one in `before`, ascending. */
export function positionsWithOtherLabels(links: PortfolioLinks, before: Labels, after: Labels): readonly number[] {
  if (before === after) return NONE;
  let byBefore = found.get(after);
  if (!byBefore) {
    byBefore = new WeakMap();
    found.set(after, byBefore);
  }
  const held = byBefore.get(before);
  if (held?.links === links) return held.positions;
  const ids = new Set<string>();
  for (const [id, label] of after) if (before.get(id) !== label) ids.add(id);
  for (const id of before.keys()) if (!after.has(id)) ids.add(id);
  const positions: number[] = [];
  if (ids.size > 0) links.items.forEach((item, position) => ids.has(portfolioItemId(item)) && positions.push(position));
  byBefore.set(before, { links, positions });
  return positions;
}
