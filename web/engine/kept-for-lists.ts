// A value worked out from some of a portfolio's lists (how its items hang
// together, who owns each item) and shared by every portfolio that holds the
// very same lists: a payment added makes a new portfolio with the same item
// lists. Lists are never changed in place, so the same lists mean the same
// value.

import type { Portfolio } from './portfolio';

export type ListName = keyof Portfolio;

/** A value with the lists it was worked out from, in the order of the names. */
export interface MadeFromLists<V> {
  readonly lists: readonly unknown[];
  readonly value: V;
}

/**
 * `make(portfolio, recent)` once per set of lists. `recent` holds the values
 * last made or used, the latest first: a maker that can tell a value from an
 * earlier one for lists that differ only a little may start from them.
 */
export function keptForLists<V>(
  names: readonly ListName[],
  make: (portfolio: Portfolio, lists: readonly unknown[], recent: readonly MadeFromLists<V>[]) => V,
  setsKept: number,
): (portfolio: Portfolio) => V {
  const byPortfolio = new WeakMap<Portfolio, V>();
  // The sets met last, the latest first: the states a screen shows side by
  // side (every profile's items, one profile's, the archive left in) each
  // keep theirs.
  const recent: MadeFromLists<V>[] = [];
  return (portfolio) => {
    let value = byPortfolio.get(portfolio);
    if (value !== undefined) return value;
    const lists = names.map((name) => portfolio[name]);
    const at = recent.findIndex((held) => held.lists.every((list, k) => list === lists[k]));
    let made: MadeFromLists<V>;
    if (at >= 0) {
      made = recent[at]!;
      recent.splice(at, 1);
    } else {
      made = { lists, value: make(portfolio, lists, recent) };
      if (recent.length >= setsKept) recent.pop();
    }
    recent.unshift(made);
    value = made.value;
    byPortfolio.set(portfolio, value);
    return value;
  };
}
