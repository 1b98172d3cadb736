// The Cards screen: drawn for a new state (the overview and the decks worked
// out afresh, the due finder with them), and a switch of the view or of the
// tax filter. Targets on the 20× portfolio: 300 ms and 250 ms.
import { act } from 'preact/test-utils';
import { bench, describe } from 'vitest';
import { BENCH_STATES, mountForBench } from '../../test-support/screen-bench';
import { CardsScreen } from './cards-screen';

function chooseIn(root: HTMLElement, group: string, k: number) {
  root.querySelectorAll<HTMLButtonElement>(`[aria-label="${group}"] [role="radio"]`)[k]!.click();
}

for (const [name, state] of BENCH_STATES) {
  const screen = await mountForBench(<CardsScreen />, state());
  let view = 0;
  let tax = 0;
  describe(`cards, ${name}`, () => {
    bench('draw for a new state (target 20×: ≤ 300 ms)', async () => {
      await act(async () => {
        await screen.actions().update((s) => ({ ...s, portfolio: { ...s.portfolio } }));
      });
    });
    bench('view switch, decks ⇄ table (target 20×: ≤ 250 ms)', () => {
      view = 1 - view;
      act(() => chooseIn(screen.root, 'Görünüm', view));
    });
    bench('tax filter switch, through the three choices (target 20×: ≤ 250 ms)', () => {
      tax = (tax + 1) % 3;
      act(() => chooseIn(screen.root, 'Tür', tax));
    });
  });
}
