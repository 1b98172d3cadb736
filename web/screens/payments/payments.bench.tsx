// The Payments screen drawn for a new state: the overview model worked out
// afresh (nothing kept from the state before) and the hero, cards and groups
// drawn. Target on the 20× portfolio: 250 ms.
import { act } from 'preact/test-utils';
import { bench, describe } from 'vitest';
import { BENCH_STATES, mountForBench } from '../../test-support/screen-bench';
import { PaymentsScreen } from './payments-screen';

for (const [name, state] of BENCH_STATES) {
  const screen = await mountForBench(<PaymentsScreen />, state());
  describe(`payments, ${name}`, () => {
    bench('draw for a new state (target 20×: ≤ 250 ms)', async () => {
      await act(async () => {
        await screen.actions().update((s) => ({ ...s, portfolio: { ...s.portfolio } }));
      });
    });
  });
}
