// A figure of a state on a day, worked out once and kept while the state
// lives. States are never changed in place, so what is kept by identity stays
// right; the screens, panels and suggestion lists drawn from the same state
// share it.

import type { AppContext, JoinedPieces, SwappedPieces } from '../engine';
import type { AppState } from '../state/store';

export function keptPerState<S extends AppState, T>(make: (state: S, ctx: AppContext) => T): (state: S, ctx: AppContext) => T {
  const kept = new WeakMap<S, { ctx: AppContext; value: T }>();
  return (state, ctx) => {
    const held = kept.get(state);
    if (held?.ctx === ctx) return held.value;
    const value = make(state, ctx);
    kept.set(state, { ctx, value });
    return value;
  };
}

/**
 * Work done a piece at a time: each `next()` does one piece, the last one
 * returns the result. A caller that must not hold the page for long (see
 * `ui/run-in-slices.ts`) runs a few pieces at a time; any other runs them all
 * at once with `finished`.
 */
export type Steps<T> = Generator<void, T, void>;

/** Runs every remaining piece and gives the result. */
export function finished<T>(steps: Steps<T>): T {
  for (;;) {
    const step = steps.next();
    if (step.done) return step.value;
  }
}

/**
 * `keptPerState` for a figure worked out in steps: the steps of a state whose
 * figure is kept end at once with it; others work it out and keep it once
 * done. `whole` gives the figure at once, from the same store.
 */
export function keptPerStateInSteps<S extends AppState, T>(
  make: (state: S, ctx: AppContext) => Steps<T>,
): { steps: (state: S, ctx: AppContext) => Steps<T>; whole: (state: S, ctx: AppContext) => T; kept: (state: S, ctx: AppContext) => T | undefined } {
  const store = new WeakMap<S, { ctx: AppContext; value: T }>();
  const kept = (state: S, ctx: AppContext) => {
    const held = store.get(state);
    return held?.ctx === ctx ? held.value : undefined;
  };
  function* steps(state: S, ctx: AppContext): Steps<T> {
    const held = store.get(state);
    if (held?.ctx === ctx) return held.value;
    const value = yield* make(state, ctx);
    store.set(state, { ctx, value });
    return value;
  }
  return { steps, whole: (state, ctx) => finished(steps(state, ctx)), kept };
}

/**
 * What is made of a list of pieces, once per list: from what was made of the
 * list it started from, with the swapped pieces put in (`swappedInto`, which
 * may decline with undefined), else from every piece.
 */
export function keptForPieces<P, T>(
  store: WeakMap<JoinedPieces<P>, T>,
  { list, from, swapped }: SwappedPieces<P>,
  swappedInto: (last: T, list: JoinedPieces<P>, from: JoinedPieces<P>, swapped: ReadonlyMap<number, readonly P[]>) => T | undefined,
  anew: (list: JoinedPieces<P>) => T,
): T {
  let made = store.get(list);
  if (!made) {
    const last = from && store.get(from);
    made = (last && swapped && swappedInto(last, list, from!, swapped)) || anew(list);
    store.set(list, made);
  }
  return made;
}
