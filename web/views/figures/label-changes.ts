// Which items' labels differ between two label maps. A per-item list asks
// again the items whose figures changed, and those whose label did: an edit
// dates or renames one label but makes a new map of every label, so the
// items whose label is not the very same are found once per pair of maps,
// for every list and month that asks.

import { portfolioItemId, type PortfolioLinks } from '../../engine';
import type { Labels } from '../../state/item-label';
import { selector } from '../../state/selector';
import type { Touch } from './per-item';

const NONE: readonly number[] = Object.freeze([]);

/** The positions of the links' items whose label in `after` is not the very one in `before`, ascending. */
export const positionsWithOtherLabels = selector('items relabeled', {
  inputs: (links: PortfolioLinks, before: Labels, after: Labels) => [after, before, links] as const,
  compute: ([after, before, links]): readonly number[] => {
    if (before === after) return NONE;
    const ids = new Set<string>();
    for (const [id, label] of after) if (before.get(id) !== label) ids.add(id);
    for (const id of before.keys()) if (!after.has(id)) ids.add(id);
    const positions: number[] = [];
    if (ids.size > 0) links.items.forEach((item, position) => ids.has(portfolioItemId(item)) && positions.push(position));
    return Object.freeze(positions);
  },
  recent: 4,
  between: true,
});

/** A change of the labels touches the items whose own label changed. */
export const touchesRelabeled: Touch = (pass, before, after) => positionsWithOtherLabels(pass.links, before as Labels, after as Labels);

/** A change of the labels touches the items whose own label changed, and the cards that read those items. */
export const touchesRelabeledAndTheirCards: Touch = (pass, before, after) => {
  const { links } = pass;
  return positionsWithOtherLabels(links, before as Labels, after as Labels).flatMap((position) => [position, ...links.readersOf(position)]);
};
