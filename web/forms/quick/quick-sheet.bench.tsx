// The quick sheet: opening it (both lists worked out, the first rows drawn)
// and a keystroke in "Süz", which filters the kept list and draws it again.
import { act } from 'preact/test-utils';
import { bench, describe } from 'vitest';
import { BENCH_STATES, mountForBench } from '../../test-support/screen-bench';
import { QuickSheet } from './quick-sheet';

const QUERIES = ['k', 'ka', 'kar', 'kart', 'kar', 'ka'];

for (const [name, state] of BENCH_STATES) {
  const shown = await mountForBench(<QuickSheet />, state());
  const open = () => act(() => shown.navigation().open({ type: 'hizli', mod: 'odeme' }));
  const close = () => act(() => shown.navigation().close());
  const rows = () => shown.root.querySelectorAll('.hz-satir').length;
  const search = () => shown.root.querySelector<HTMLInputElement>('input[aria-label=Süz]')!;
  const type = (text: string) =>
    act(() => {
      search().value = text;
      search().dispatchEvent(new Event('input', { bubbles: true }));
    });

  // A keystroke that drops a list drawn in full: what the first letter
  // typed after opening costs. Drawing in full takes turns of the event
  // loop, so this one is timed by hand.
  open();
  const times: number[] = [];
  for (let run = 0; run < 10; run++) {
    type('');
    const all = Number(shown.root.querySelector('.hz-not')!.textContent!.split(' / ')[1]!.split(' ')[0]);
    while (rows() < all) await new Promise((resolve) => setTimeout(resolve, 1));
    const drawn = rows();
    const start = performance.now();
    type('kart');
    times.push(performance.now() - start);
    if (run === 0) console.log(`quick sheet, ${name}: ${drawn} rows drawn in full`);
  }
  close();
  times.sort((a, b) => a - b);
  console.log(
    `quick sheet, ${name}: the first keystroke in "Süz" after the whole list was drawn: median ${times[5]!.toFixed(2)} ms, min ${times[0]!.toFixed(2)} ms`,
  );

  let n = 0;
  describe(`quick sheet, ${name}`, () => {
    bench('opening and closing (both lists, first rows drawn)', () => {
      open();
      close();
    });
    bench('a change of state, then opening and closing (every figure worked out again)', async () => {
      await act(() => void shown.actions().update((s) => ({ ...s, portfolio: { ...s.portfolio } })));
      open();
      close();
    });
    bench(
      'a keystroke in "Süz"',
      () => {
        n += 1;
        type(QUERIES[n % QUERIES.length]!);
      },
      { setup: open, teardown: close },
    );
  });
}
