// What every figure of a portfolio is worked out from besides its items'
// own entries: the calculation context, how the items hang together and who
// owns each. Each is a selector of the lists it reads, so portfolios that
// share those lists (one with a payment more than the other) share it.

import {
  calcContext,
  itemLists,
  ownerLists,
  ownerLookup,
  PortfolioLinks,
  sameOwnerFields,
  type AppContext,
  type CalcContext,
  type OwnerLookup,
  type Portfolio,
} from '../../engine';
import { selector } from '../../state/selector';

/** The day, the rules and the user's holidays: one object for every portfolio with the same three. */
export const calcContextOf = selector('calculation context', {
  inputs: (portfolio: Portfolio, app: AppContext) => [app.today, app.rules, portfolio.custom_holidays] as const,
  compute: ([today, rules, custom_holidays]): CalcContext => calcContext({ custom_holidays }, { today, rules }),
});

const ITEM_LIST_NAMES = ['cards', 'overdrafts', 'loans', 'obligations', 'personal_debts'] as const;

/**
 * How the portfolio's items hang together. The links of item lists that
 * differ from recent ones in a few entries that hang together as the ones
 * they replace (a bill renamed, a loan's rate edited, a statement entered)
 * are those links with the entries swapped; others are made anew.
 */
export const linksOf = selector('item links', {
  inputs: (portfolio: Portfolio) => itemLists(portfolio),
  compute: (lists, recent): PortfolioLinks => {
    for (const held of recent) {
      const links = held.value.swappedFor(held.inputs, lists);
      if (links) return links;
    }
    return PortfolioLinks.of(Object.fromEntries(ITEM_LIST_NAMES.map((name, k) => [name, lists[k]])) as Portfolio);
  },
  // The states a screen shows side by side (every profile's items, one
  // profile's, the archive left in) each have recent links of their own.
  recent: 8,
});

const OWNER_LIST_NAMES = ['cards', 'overdrafts', 'loans', 'obligations', 'personal_debts', 'owners'] as const;

/**
 * Every item's owner. Lists that tell every owner as recent ones do (the
 * same profiles, entries that differ in nothing an owner is read from) have
 * those owners: the very same object, so a list kept from one state can
 * tell that no owner changed since.
 */
export const ownersOf = selector('owners', {
  inputs: (portfolio: Portfolio) => ownerLists(portfolio),
  compute: (lists, recent): OwnerLookup =>
    recent.find((held) => sameOwnerFields(held.inputs, lists))?.value ??
    ownerLookup(Object.fromEntries(OWNER_LIST_NAMES.map((name, k) => [name, lists[k]])) as Portfolio),
  recent: 4,
});
