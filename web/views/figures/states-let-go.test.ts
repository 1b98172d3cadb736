// A figure of what changed between two states must not hold one of them for
// the other: through the same figure of the pairs before, every state of a
// session would stay in memory, and the collector would walk them all at
// every change. A file of its own, so that the session starts here.

import { describe, expect, it } from 'vitest';
import { monthOf } from '../../engine';
import { allOwners } from '../../state/active-state';
import { fullCollection } from '../../test-support/full-collection';
import { changes, fixtures, type Case } from '../../test-support/state-changes';
import { periodSummary, upcomingDays } from '../agenda';
import { calendarMonth } from '../calendar';
import { overviewModel } from '../overview';
import { payableItems } from '../payables';
import { activeStateOf, visibleStateOf } from '../shown-state-selectors';
import { upcomingSummary } from '../upcoming';
import { costRankingOfPass } from './cost-selectors';
import { currentDebtOfPass } from './debt-selectors';
import { monthTotalsOf, projectionOfPass } from './month-selectors';
import { portfolioFigures } from './portfolio-figures';

// What the open screens read of a state.
function screens({ state, ctx }: Case): void {
  const aktif = activeStateOf(visibleStateOf(state), allOwners, ctx);
  const pass = portfolioFigures(aktif.portfolio, ctx);
  const month = monthOf(ctx.today);
  monthTotalsOf(pass, month);
  costRankingOfPass(pass);
  currentDebtOfPass(pass);
  overviewModel(aktif, ctx);
  upcomingDays(aktif, ctx);
  periodSummary(aktif, ctx, 'hafta');
  calendarMonth(aktif, ctx, month, projectionOfPass(pass));
  upcomingSummary(aktif.portfolio, ctx);
  payableItems(aktif, ctx);
}

describe('a state the page has moved on from', () => {
  it('is let go once later states have taken its place', async () => {
    const renamed = new Map(changes).get('a bill renamed')!;
    const base = fixtures[1]![1];
    screens(base);
    let c = renamed(base);
    screens(c);
    const gone = { labels: new WeakRef(c.state.labels), portfolio: new WeakRef(c.state.portfolio) };
    for (let step = 0; step < 12; step++) {
      c = renamed(c);
      screens(c);
    }
    await fullCollection();
    expect({ labels: gone.labels.deref(), portfolio: gone.portfolio.deref() }).toEqual({ labels: undefined, portfolio: undefined });
  }, 60_000);
});
