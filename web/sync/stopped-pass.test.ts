// A computer stopped during a pass that brought another computer's edit, and
// started again: whatever it had written when it stopped, the other
// computer's later edit of the same record stays on both.

import { describe, expect, it } from 'vitest';
import { computersOfEachTest } from '../test-support/sync-computer';
import { cardLimit, ownersPortfolio, withCardLimit } from '../test-support/sync-world';

const twoComputers = computersOfEachTest();

describe('a computer stopped during a pass', () => {
  it.each([
    ['before it wrote anything', 0],
    ['after its first write', 1],
  ])('%s: the other computer’s later edit stays on both', async (_name, writes) => {
    const { one, two } = await twoComputers({ portfolio: ownersPortfolio(), labels: new Map() });
    await two.change((s) => withCardLimit(s, 6_000_000));
    await two.pass();

    one.vault.control.writesLeft = writes;
    await one.controller.actions.simdiEsitle();
    one.vault.control.writesLeft = null;
    await one.open();

    await two.change((s) => withCardLimit(s, 8_000_000));
    await two.pass();
    for (let round = 0; round < 2; round++) for (const computer of [one, two]) await computer.pass();
    expect([cardLimit(one.state), cardLimit(two.state), one.controller.getState().notices]).toEqual([8_000_000, 8_000_000, []]);
  });
});
