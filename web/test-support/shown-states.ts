// The two readings of a test's state that the screens are drawn from, made
// the way the application provider makes them, for every profile.

import type { AppContext } from '../engine';
import { activeState, allOwners } from '../state/active-state';
import type { ActiveState } from '../state/shown-state';
import type { AppState } from '../state/store';
import { visibleState } from '../state/visible-state';

export { visibleState as visibleOf };

/** `aktif` of `state` on the context's day. */
export function activeOf(state: AppState, context: AppContext): ActiveState {
  return activeState(visibleState(state), allOwners, context);
}
