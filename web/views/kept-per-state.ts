// A figure of a state on a day, worked out once and kept while the state
// lives. States are never changed in place, so what is kept by identity stays
// right; the screens, panels and suggestion lists drawn from the same state
// share it.

import type { AppContext } from '../engine';
import type { AppState } from '../state/store';

export function keptPerState<T>(make: (state: AppState, ctx: AppContext) => T): (state: AppState, ctx: AppContext) => T {
  const kept = new WeakMap<AppState, { ctx: AppContext; value: T }>();
  return (state, ctx) => {
    const held = kept.get(state);
    if (held?.ctx === ctx) return held.value;
    const value = make(state, ctx);
    kept.set(state, { ctx, value });
    return value;
  };
}
