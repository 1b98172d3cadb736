// The setup wizard: a keystroke in the card table once it holds 30 rows, and
// drawing the statement step (its rows are built at mount).
import { act } from 'preact/test-utils';
import { bench, describe } from 'vitest';
import { localKeys } from '../../storage/local-keys';
import { BENCH_STATES, mountForBench } from '../../test-support/screen-bench';
import { WizardLayer } from './wizard-layer';

function type(label: string, text: string): void {
  const input = document.querySelector<HTMLInputElement>(`[aria-label="${label}"]`)!;
  act(() => {
    input.value = text;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

function openAt(drawn: Awaited<ReturnType<typeof mountForBench>>, step: number): void {
  localStorage.setItem(localKeys.kurulum, JSON.stringify({ adim: step }));
  act(() => drawn.navigation().open({ type: 'sihirbaz' }));
}

for (const [name, state] of BENCH_STATES) {
  const drawn = await mountForBench(<WizardLayer />, state());
  let n = 0;

  describe(`setup wizard, ${name}`, () => {
    bench('card table keystroke, 30 rows', () => {
      if (!document.querySelector('[aria-label="30. kart adı"]')) {
        act(() => drawn.navigation().close());
        openAt(drawn, 2);
        for (let row = 3; row < 30; row++) type(`${row}. kart adı`, 'Kart');
      }
      n += 1;
      type('15. kart adı', `Kart ${n % 10}`);
    });

    bench('statement step mount (open the wizard on it, then close it)', () => {
      openAt(drawn, 3);
      act(() => drawn.navigation().close());
    });
  });
}
