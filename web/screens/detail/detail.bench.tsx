// Opening the detail drawer: the item's model and the drawer's first draw,
// for a main card, a recurring bill (with its two years of bill history) and
// a loan. Each round closes the drawer and opens it again, so every round
// builds the model afresh.
import { act } from 'preact/test-utils';
import { bench, describe } from 'vitest';
import { BENCH_STATES, mountForBench } from '../../test-support/screen-bench';
import { DetailLayer } from './detail-layer';

for (const [name, makeState] of BENCH_STATES) {
  const state = makeState();
  const { cards = [], obligations = [], loans = [] } = state.portfolio;
  const items: [string, string | undefined][] = [
    ['main card', cards.find((c) => !c.account.parent_card_id)?.account.source_id],
    ['recurring bill', obligations.find((o) => o.kind === 'recurring')?.id],
    ['loan', loans[0]?.id],
  ];
  const drawer = await mountForBench(<DetailLayer />, state);
  describe(`detail drawer, ${name}`, () => {
    for (const [kind, ref] of items) {
      if (ref === undefined) continue;
      bench(`open on a ${kind} (target ≤ 60 ms on 20×)`, () => {
        act(() => drawer.app().close());
        act(() => drawer.app().open({ type: 'detail', ref }));
      });
    }
  });
}
