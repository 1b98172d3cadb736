// The two readings of a test's state that the screens are drawn from, made
// the way the application provider makes them (through the selectors of
// `views/shown-state-selectors.ts`), for every profile.

import type { AppContext } from '../engine';
import { allOwners } from '../state/active-state';
import type { ActiveState } from '../state/shown-state';
import type { AppState } from '../state/store';
import { activeStateOf, visibleStateOf } from '../views/shown-state-selectors';

export { visibleStateOf as visibleOf };

/** `aktif` of `state` on the context's day. */
export function activeOf(state: AppState, context: AppContext): ActiveState {
  return activeStateOf(visibleStateOf(state), allOwners, context);
}
