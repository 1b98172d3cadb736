// The spend options worked out again for a new reading of the amount box, on
// a state whose figures are already kept (as when the user types).
import { bench, describe } from 'vitest';
import { defaultRules } from '../../engine';
import { sampleToday } from '../../state/sample-data';
import { BENCH_STATES } from '../../test-support/screen-bench';
import { spendOptionsModel } from './spend-options';
import { activeOf } from '../../test-support/shown-states';

const ctx = { today: sampleToday, rules: defaultRules };

for (const [name, make] of BENCH_STATES) {
  const state = make();
  let amount = 0;
  spendOptionsModel(activeOf(state, ctx), ctx, { amount, date: ctx.today, owner: '', tax: '' });
  describe(`spend options, ${name}`, () => {
    bench('a new amount read', () => {
      amount = (amount + 1_000_00) % 10_000_000_00;
      spendOptionsModel(activeOf(state, ctx), ctx, { amount, date: ctx.today, owner: '', tax: '' });
    });
  });
}
