// Opening the detail drawer: the item's model and the drawer's first draw,
// for a main card, a variable recurring bill (with its two years of bill
// history) and a loan. "open" closes the drawer and opens it again on the
// same state; "open after a save" first replaces the state (a save of an
// unchanged portfolio, so nothing the engine worked out for the old one
// serves), then opens. "a save alone" is that replacement with the drawer
// closed: the difference is what opening costs on a state seen for the
// first time.
import { act } from 'preact/test-utils';
import { bench, describe } from 'vitest';
import { BENCH_STATES, mountForBench } from '../../test-support/screen-bench';
import { DetailLayer } from './detail-layer';

for (const [name, makeState] of BENCH_STATES) {
  const state = makeState();
  const { cards = [], obligations = [], loans = [] } = state.portfolio;
  const bill = obligations.find((o) => o.kind === 'recurring' && state.labels.get(o.id)?.degisken) ?? obligations.find((o) => o.kind === 'recurring');
  const items: [string, string | undefined][] = [
    ['main card', cards.find((c) => !c.account.parent_card_id)?.account.source_id],
    ['recurring bill', bill?.id],
    ['loan', loans[0]?.id],
  ];
  const drawer = await mountForBench(<DetailLayer />, state);
  const save = async () => {
    await drawer.actions().update((s) => ({ ...s, portfolio: { ...s.portfolio } }));
  };
  describe(`detail drawer, ${name} (target ≤ 60 ms on 20×)`, () => {
    for (const [kind, ref] of items) {
      if (ref === undefined) continue;
      bench(`open on a ${kind}`, () => {
        act(() => drawer.navigation().close());
        act(() => drawer.navigation().open({ type: 'detail', ref }));
      });
      bench(`open on a ${kind} after a save`, async () => {
        act(() => drawer.navigation().close());
        await act(save);
        act(() => drawer.navigation().open({ type: 'detail', ref }));
      });
    }
    bench('a save alone, drawer closed', async () => {
      act(() => drawer.navigation().close());
      await act(save);
    });
  });
}
