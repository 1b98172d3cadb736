// Typing in the statement form: each keystroke redraws the preview, the
// suggested minimum and, for the cut, the suggested due date.
import { act } from 'preact/test-utils';
import { bench, describe } from 'vitest';
import { addDays } from '../../engine';
import { BENCH_STATES, mountForBench } from '../../test-support/screen-bench';
import { PayStatementLayers } from './pay-statement-layers';

function type(field: HTMLInputElement, value: string) {
  act(() => {
    field.value = value;
    field.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

for (const [name, state] of BENCH_STATES) {
  const s = state();
  const ref = s.portfolio.cards![0]!.account.source_id;
  const shown = await mountForBench(<PayStatementLayers />, s);
  act(() => shown.navigation().open({ type: 'statement', ref }));
  const amount = shown.root.querySelector<HTMLInputElement>('#od-amount')!;
  const cut = shown.root.querySelector<HTMLInputElement>('#od-cut')!;
  const firstCut = cut.value || shown.state().ctx.today;
  let n = 0;
  describe(`statement form, ${name}`, () => {
    bench('a keystroke in "Dönem borcu"', () => {
      n += 1;
      type(amount, `${1000 + (n % 9000)},5`);
    });
    bench('a new cut date', () => {
      n += 1;
      type(cut, addDays(firstCut, n % 28));
    });
  });
}
