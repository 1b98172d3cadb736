// A tab switch: the shell draws the next screen in place of the current one.
import { act } from 'preact/test-utils';
import { bench, describe } from 'vitest';
import { BENCH_STATES, mountForBench } from '../test-support/screen-bench';
import { AppShell, LAZY_PARTS } from './app-shell';
import { TABS } from './tabs';

// Screens as they are after the idle load that follows the first frame.
await Promise.all(LAZY_PARTS.map((part) => part.load()));

for (const [name, state] of BENCH_STATES) {
  const shell = await mountForBench(<AppShell />, state());
  let next = 0;
  describe(`shell, ${name}`, () => {
    bench('tab switch (through all six tabs in turn)', () => {
      next = (next + 1) % TABS.length;
      act(() => shell.navigation().setSekme(TABS[next]!.id));
    });
  });
}
