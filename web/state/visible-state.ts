// The state every screen starts from: items in the trash removed and overdraft
// charge terms brought to the defaults of their frequency. Made here from
// nothing; the figure layer makes it list by list and keeps each list while
// what it is made from stays the same (see `views/shown-states.ts`).

import { defaultOverdraftTerms, type OverdraftEntry, type OverdraftTerms, type Portfolio } from '../engine';
import { ITEM_LISTS, itemKey, type ItemEntry, type ItemListName } from './item-lists';
import { labelIdSets } from './label-id-sets';
import type { VisibleState } from './shown-state';
import type { AppState } from './store';

/** `data`: the state without the items in the trash, overdraft terms at their defaults. */
export function visibleState(state: AppState): VisibleState {
  return visibleOf(state, labelIdSets(state.labels).trashed, withoutTrashed, withDefaultTermsAll);
}

/**
 * The visible state made with the given makers of its lists (those of
 * `visibleState`, or the figure layer's, which keep each list): the one
 * place a state is marked visible. The state itself when nothing is left
 * out or read otherwise.
 */
export function visibleOf(
  state: AppState,
  trashed: ReadonlySet<string>,
  listWithout: (entries: readonly ItemEntry[], list: ItemListName, gone: ReadonlySet<string>) => readonly ItemEntry[],
  termsOf: (overdrafts: readonly OverdraftEntry[]) => readonly OverdraftEntry[],
): VisibleState {
  let portfolio = state.portfolio;
  if (trashed.size > 0) {
    // Payments, owners, rates and holidays unchanged; the trashed items and
    // nothing else leave the item lists.
    const next: Portfolio = { ...portfolio };
    for (const list of ITEM_LISTS) {
      const entries = portfolio[list] as readonly ItemEntry[] | undefined;
      if (entries) (next as Record<ItemListName, unknown>)[list] = listWithout(entries, list, trashed);
    }
    portfolio = next;
  }
  const overdrafts = portfolio.overdrafts && termsOf(portfolio.overdrafts);
  if (overdrafts !== portfolio.overdrafts) portfolio = { ...portfolio, overdrafts };
  return (portfolio === state.portfolio ? state : { ...state, portfolio }) as VisibleState;
}

/** The list without the entries whose ids are in `gone`; the list itself when none is. */
export function withoutTrashed(entries: readonly ItemEntry[], list: ItemListName, gone: ReadonlySet<string>): readonly ItemEntry[] {
  const kept = entries.filter((entry) => !gone.has(itemKey(list, entry)));
  return kept.length === entries.length ? entries : kept;
}

function isDefault(row: OverdraftTerms): boolean {
  const d = defaultOverdraftTerms(row.charge_frequency, row.valid_from);
  return row.charge_day === d.charge_day && (row.anchor_month ?? null) === d.anchor_month;
}

function hasNonDefaultTerms(entry: OverdraftEntry): boolean {
  return entry.account.terms.some((row) => !isDefault(row));
}

function withDefaultTerms(entry: OverdraftEntry): OverdraftEntry {
  const terms = entry.account.terms.map((row) => defaultOverdraftTerms(row.charge_frequency, row.valid_from));
  return { ...entry, account: { ...entry.account, terms } };
}

/**
 * The screens offer only the default charge days of each frequency, so terms
 * that arrived with other days are read as the defaults. The list itself
 * when every entry's terms are the defaults already.
 */
export function withDefaultTermsAll(overdrafts: readonly OverdraftEntry[]): readonly OverdraftEntry[] {
  return overdrafts.some(hasNonDefaultTerms) ? overdrafts.map((e) => (hasNonDefaultTerms(e) ? withDefaultTerms(e) : e)) : overdrafts;
}
