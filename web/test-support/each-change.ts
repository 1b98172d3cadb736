// The oracle of the derived-figure layer, one change at a time, on one of
// the portfolios of state-changes.ts. Figures are kept with each item from
// one state to the next, and lists and totals start from those of the state
// before; whatever a change touches, every selector's result must be exactly
// the one worked out from nothing, and the figures of the state before must
// still be its own. A test file for each portfolio, so they run side by side.

import { beforeAll, describe, expect, it } from 'vitest';
import { fromScratch } from '../views/selector';
import { expectFromNothing, figures } from './screen-figures';
import { changes, fixtures } from './state-changes';
import { expectStrictlyEqual } from './strictly-equal';

export function describeEachChange(portfolio: string): void {
  const [, base] = fixtures.find(([name]) => name === portfolio)!;
  describe(`after a change to ${portfolio}, every figure equals the one worked out from nothing`, () => {
    let before: ReturnType<typeof figures>;
    beforeAll(() => {
      before = fromScratch(() => figures(base));
    }, 60_000);

    // Each case works every screen's figures out several times, from nothing
    // too: on a busy machine that takes longer than a unit test's default.
    it.each(changes)(
      '%s',
      (name, change) => {
        figures(base);
        const next = change(base);
        expect(next).not.toEqual(base);
        expectFromNothing(next, name);
        // The earlier state is still whole: its items' figures were not taken over by the change.
        expectStrictlyEqual(figures(base), before, `${name}: the state before`);
      },
      60_000,
    );
  });
}
