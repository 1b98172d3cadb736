// The add-card sheet: drawing it, recomputing the preview after a day or rule
// change, and searching the banks.
import { act } from 'preact/test-utils';
import { bench, describe } from 'vitest';
import { searchBanks } from '../../engine';
import { BENCH_STATES, mountForBench } from '../../test-support/screen-bench';
import { AddEditLayer } from './add-edit-layer';
import { previewNextDue } from './next-due';

function type(id: string, text: string): void {
  const input = document.getElementById(id) as HTMLInputElement | HTMLSelectElement;
  act(() => {
    input.value = text;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

for (const [name, state] of BENCH_STATES) {
  const drawn = await mountForBench(<AddEditLayer />, state());
  const { aktif, ctx } = drawn.state();
  let day = 0;
  let rule = 0;

  describe(`card form, ${name}`, () => {
    bench('CardForm mount (open the sheet, then close it)', () => {
      act(() => drawn.navigation().open({ type: 'add-form', kind: 'card' }));
      act(() => drawn.navigation().close());
    });

    bench('preview after a day change (sheet drawn again)', () => {
      if (!document.getElementById('ek-day')) {
        act(() => drawn.navigation().open({ type: 'add-form', kind: 'card' }));
        act(() => (document.getElementById('ek-bank') as HTMLButtonElement).click());
      }
      day = (day % 28) + 1;
      type('ek-day', String(day));
    });

    bench('preview after a rule change (sheet drawn again)', () => {
      if (!document.getElementById('ek-day')) {
        act(() => drawn.navigation().open({ type: 'add-form', kind: 'card' }));
        type('ek-day', '12');
      }
      rule = 1 - rule;
      const option = document.querySelector<HTMLInputElement>(`input[name=ek-seg-rule][value=${rule ? 'fixed_day' : 'offset_days'}]`)!;
      act(() => option.click());
      if (rule) type('ek-fixed', '25');
    });

    bench('previewNextDue alone', () => {
      day = (day % 28) + 1;
      previewNextDue(aktif.portfolio, ctx, day, 'offset_days', 10);
    });
  });
}

describe('bank search', () => {
  const queries = ['kat', 'z', 'iş', 'Yapı', 'bank', 'xyz'];
  let k = 0;
  bench('searchBanks over the catalog', () => {
    k = (k + 1) % queries.length;
    searchBanks(queries[k]!);
  });
});
