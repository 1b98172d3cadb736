// Archived items stay in the data but leave the lists and totals, and with a
// card or account go the supplementary cards and obligations that hang on it.
// Made here from nothing; the figure layer makes the lists one by one and
// keeps each while what it is made from stays the same (see
// `views/shown-states.ts`).

import type { CardEntry, Obligation, OverdraftEntry, Portfolio } from '../engine';
import type { Labels } from './item-label';
import { ITEM_LISTS, itemKey, type ItemEntry, type ItemListName } from './item-lists';
import { labelIdSets } from './label-id-sets';
import type { AppState } from './store';

export function isArchived(labels: Labels, id: string): boolean {
  return labels.get(id)?.archived === true;
}

/** The cards and accounts left out, archived themselves or hanging on an archived card. */
export function hiddenSources(
  cards: readonly CardEntry[] | undefined,
  overdrafts: readonly OverdraftEntry[] | undefined,
  archived: ReadonlySet<string>,
): ReadonlySet<string> {
  const shownCards = (cards ?? []).filter((c) => shownCard(c, archived));
  const kept = new Set([
    ...shownCards.map((c) => c.account.source_id),
    ...(overdrafts ?? []).filter((o) => !archived.has(o.account.source_id)).map((o) => o.account.source_id),
  ]);
  const sources = new Set<string>();
  for (const c of cards ?? []) if (!kept.has(c.account.source_id)) sources.add(c.account.source_id);
  for (const o of overdrafts ?? []) if (!kept.has(o.account.source_id)) sources.add(o.account.source_id);
  return sources;
}

const shownCard = (c: CardEntry, archived: ReadonlySet<string>) =>
  !archived.has(c.account.source_id) && !(c.account.parent_card_id && archived.has(c.account.parent_card_id));

/**
 * The list without its archived entries, and, for obligations, those charged
 * to a hidden card or account; the list itself when none is left out.
 */
export function withoutArchivedEntries(
  entries: readonly ItemEntry[],
  list: ItemListName,
  archived: ReadonlySet<string>,
  hidden: ReadonlySet<string>,
): readonly ItemEntry[] {
  const keep = (entry: ItemEntry): boolean => {
    if (list === 'cards') return shownCard(entry as CardEntry, archived);
    if (archived.has(itemKey(list, entry))) return false;
    const source = list === 'obligations' ? (entry as Obligation).source_id : null;
    return !(source && hidden.has(source));
  };
  const kept = entries.filter(keep);
  return kept.length === entries.length ? entries : kept;
}

export function withoutArchived(state: AppState): Portfolio {
  const { portfolio } = state;
  const { archived } = labelIdSets(state.labels);
  return unarchivedOf(portfolio, archived, hiddenSources(portfolio.cards, portfolio.overdrafts, archived), withoutArchivedEntries);
}

/**
 * The portfolio without archived items, each list made by `listWithout`;
 * the portfolio itself when nothing is archived, or nothing archived is
 * left to take away (a state already without archived items), so that
 * figures worked out for it are shared.
 */
export function unarchivedOf(
  portfolio: Portfolio,
  archived: ReadonlySet<string>,
  hidden: ReadonlySet<string>,
  listWithout: typeof withoutArchivedEntries,
): Portfolio {
  if (archived.size === 0) return portfolio;
  const next: Portfolio = { ...portfolio };
  for (const list of ITEM_LISTS) {
    const entries = portfolio[list] as readonly ItemEntry[] | undefined;
    if (entries) (next as Record<ItemListName, unknown>)[list] = listWithout(entries, list, archived, hidden);
  }
  return ITEM_LISTS.every((list) => next[list] === portfolio[list]) ? portfolio : next;
}

export function withoutArchivedState(state: AppState): AppState {
  return { ...state, portfolio: withoutArchived(state) };
}
