// The state every screen starts from: items in the trash removed and overdraft
// charge terms brought to the defaults of their frequency. Each list keeps
// what was made of it, so a change costs what the changed list costs.

import { defaultOverdraftTerms, type OverdraftEntry, type OverdraftTerms, type Portfolio } from '../engine';
import { ITEM_LISTS, itemKey, type ItemEntry, type ItemListName } from './item-lists';
import { keptFilter } from './kept-filter';
import { labelIdSets } from './label-id-sets';
import type { VisibleState } from './shown-state';
import type { AppState } from './store';

const keptItems = new Map(ITEM_LISTS.map((list) => [list, keptFilter<ItemEntry>()]));

/** `data`: the one place a state is marked visible. */
export function visibleState(state: AppState): VisibleState {
  let portfolio = state.portfolio;
  const { trashed } = labelIdSets(state.labels);
  if (trashed.size > 0) portfolio = withoutItems(portfolio, trashed);
  const overdrafts = portfolio.overdrafts && withDefaultTermsAll(portfolio.overdrafts);
  if (overdrafts !== portfolio.overdrafts) portfolio = { ...portfolio, overdrafts };
  return (portfolio === state.portfolio ? state : { ...state, portfolio }) as VisibleState;
}

// Payments, owners, rates and holidays unchanged; the items in `gone` and
// nothing else leave the item lists.
function withoutItems(portfolio: Portfolio, gone: ReadonlySet<string>): Portfolio {
  const next: Portfolio = { ...portfolio };
  const inputs = [gone];
  for (const list of ITEM_LISTS) {
    const entries = portfolio[list] as readonly ItemEntry[] | undefined;
    if (entries) (next as Record<ItemListName, unknown>)[list] = keptItems.get(list)!(entries, inputs, (e) => !gone.has(itemKey(list, e)));
  }
  return next;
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

const termsRead = new WeakMap<readonly OverdraftEntry[], readonly OverdraftEntry[]>();

/**
 * The screens offer only the default charge days of each frequency, so terms
 * that arrived with other days are read as the defaults. The list itself
 * when every entry's terms are the defaults already.
 */
function withDefaultTermsAll(overdrafts: readonly OverdraftEntry[]): readonly OverdraftEntry[] {
  let read = termsRead.get(overdrafts);
  if (!read) {
    read = overdrafts.some(hasNonDefaultTerms) ? overdrafts.map((e) => (hasNonDefaultTerms(e) ? withDefaultTerms(e) : e)) : overdrafts;
    termsRead.set(overdrafts, read);
  }
  return read;
}
