// Opening the pay dialog of a dated item: its target is looked up and the
// form drawn.
import { act } from 'preact/test-utils';
import { bench, describe } from 'vitest';
import { useAppNavigation } from '../../state/app-context';
import { BENCH_STATES, mountForBench } from '../../test-support/screen-bench';
import { payableItems } from '../../views/payables';
import { ItemPayDialog } from './item-pay-dialog';

function Host() {
  const { katman } = useAppNavigation();
  return katman?.type === 'pay' ? <ItemPayDialog key={katman.item_ref} item_ref={katman.item_ref} /> : null;
}

for (const [name, state] of BENCH_STATES) {
  const shown = await mountForBench(<Host />, state());
  const dated = payableItems(shown.state().aktif, shown.state().ctx).filter((row) => row.kind === 'kalem');
  let n = 0;
  describe(`pay dialog, ${name}`, () => {
    bench(`ItemPayDialog mount and close (the ${dated.length} dated items in turn)`, () => {
      n += 1;
      act(() => shown.navigation().open({ type: 'pay', item_ref: dated[n % dated.length]!.item_ref }));
      act(() => shown.navigation().close());
    });
  });
}
