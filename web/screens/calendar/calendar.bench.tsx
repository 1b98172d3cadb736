// The Calendar's moves on the sample and the 20× portfolio: a month change
// (to a month not shown before, then back and forth between two), a day
// click and an arrow-key move (both recompute only the visible day and the
// agenda).
import { act } from 'preact/test-utils';
import { bench, describe } from 'vitest';
import { BENCH_STATES, mountForBench } from '../../test-support/screen-bench';
import { CalendarScreen } from './calendar-screen';

for (const [name, state] of BENCH_STATES) {
  const screen = await mountForBench(<CalendarScreen />, state());
  const root = screen.root;
  const button = (label: string) => root.querySelector<HTMLButtonElement>(`.tk-nav button[aria-label="${label}"]`)!;
  const cell = (date: string) => root.querySelector<HTMLButtonElement>(`.tk-cell[data-date="${date}"]`)!;
  let back = false;
  let other = false;

  describe(`calendar, ${name}`, () => {
    bench('month change to a month not shown before', () => {
      act(() => button('Sonraki ay').click());
    });

    bench('month change back and forth', () => {
      back = !back;
      act(() => button(back ? 'Önceki ay' : 'Sonraki ay').click());
    });

    bench('day click', () => {
      other = !other;
      const month = root.querySelector<HTMLElement>('.tk-cell[tabindex="0"]')!.dataset.date!.slice(0, 8);
      act(() => cell(month + (other ? '10' : '20')).click());
    });

    bench('arrow-key move', () => {
      other = !other;
      const focused = root.querySelector<HTMLButtonElement>('.tk-cell[tabindex="0"]')!;
      act(() => {
        focused.dispatchEvent(new KeyboardEvent('keydown', { key: other ? 'ArrowRight' : 'ArrowLeft', bubbles: true, cancelable: true }));
      });
    });
  });
}
