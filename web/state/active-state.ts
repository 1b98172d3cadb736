// What the screens show: the visible state without archived items, variable
// bills at their recent mean and, for one chosen profile, only that profile's
// items.

import { filterByOwner, type AppContext, type Portfolio } from '../engine';
import { withoutArchivedState } from './archive';
import { withVariableAmounts } from './variable-amounts';
import { defaultOwner } from './profiles';
import type { ActiveState, VisibleState } from './shown-state';

/** The owner filter's value for every profile at once. */
export const allOwners = 'tumu';

/** `aktif`: the one place a state is marked active. */
export function activeState(data: VisibleState, sahip: string, ctx: AppContext): ActiveState {
  // The mean is taken over every payment of the visible state, archived items' included.
  const shown = withVariableAmounts(withoutArchivedState(data), ctx, data);
  if (sahip === allOwners) return shown as ActiveState;
  return { ...shown, portfolio: profilePortfolio(shown.portfolio, sahip) } as ActiveState;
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
