// The Transactions screen: drawn for a new state (the list worked out afresh),
// and a change of the type or record filter, which only picks among the rows
// already made. Targets on the 20× portfolio: 150 ms and 30 ms.
import { act } from 'preact/test-utils';
import { bench, describe } from 'vitest';
import { BENCH_STATES, mountForBench } from '../../test-support/screen-bench';
import { TransactionsScreen } from './transactions-screen';

function chooseType(root: HTMLElement, k: number) {
  root.querySelectorAll<HTMLButtonElement>('.hr-seg [role="radio"]')[k]!.click();
}

function chooseRecord(root: HTMLElement, k: number) {
  const select = root.querySelector<HTMLSelectElement>('.hr-filters select')!;
  select.selectedIndex = k % select.options.length;
  select.dispatchEvent(new Event('change', { bubbles: true }));
}

for (const [name, state] of BENCH_STATES) {
  const screen = await mountForBench(<TransactionsScreen />, state());
  let type = 0;
  let record = 0;
  describe(`transactions, ${name}`, () => {
    bench('draw for a new state (target 20×: ≤ 150 ms)', async () => {
      await act(async () => {
        await screen.actions().update((s) => ({ ...s, portfolio: { ...s.portfolio } }));
      });
    });
    bench('type filter change, through the seven choices (target 20×: ≤ 30 ms)', () => {
      type = (type + 1) % 7;
      act(() => chooseType(screen.root, type));
    });
    bench('record filter change, through the records (target 20×: ≤ 30 ms)', () => {
      record += 1;
      act(() => chooseRecord(screen.root, record));
    });
  });
}
