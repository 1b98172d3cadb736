// What the screens show: the visible state without archived items, variable
// bills at their recent mean and, for one chosen profile, only that profile's
// items.

import { filterByOwner, type AppContext, type Portfolio } from '../engine';
import { withoutArchivedState } from './archive';
import { withVariableAmounts } from './variable-amounts';
import { defaultOwner } from './profiles';
import type { ActiveState, VisibleState } from './shown-state';
import type { AppState } from './store';

/** The owner filter's value for every profile at once. */
export const allOwners = 'tumu';

/** `aktif` of `data`, worked out from nothing. */
export function activeState(data: VisibleState, sahip: string, ctx: AppContext): ActiveState {
  // The mean is taken over every payment of the visible state, archived items' included.
  return activeOf(withVariableAmounts(withoutArchivedState(data), ctx, data), sahip, profilePortfolio);
}

/**
 * `aktif` of the visible state without archived items and with variable
 * bills at their means (`shown`), its portfolio narrowed to one profile by
 * `profileOf`: the one place a state is marked active.
 */
export function activeOf(shown: AppState, sahip: string, profileOf: (portfolio: Portfolio, sahip: string) => Portfolio): ActiveState {
  if (sahip === allOwners) return shown as ActiveState;
  return { ...shown, portfolio: profileOf(shown.portfolio, sahip) } as ActiveState;
}

/** The portfolio's items of one profile (`sahip` other than "tumu"). */
export function profilePortfolio(portfolio: Portfolio, sahip: string): Portfolio {
  return filterByOwner(portfolio, profileOwner(portfolio, sahip));
}

/**
 * The owner id the items of profile `sahip` have. Before any profile exists
 * every item belongs to the default one: its items are those with no owner
 * at all (null).
 */
export function profileOwner(portfolio: Portfolio, sahip: string): string | null {
  return sahip === defaultOwner.id && !portfolio.owners?.length ? null : sahip;
}
