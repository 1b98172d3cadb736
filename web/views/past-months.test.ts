// Past months as every list reads them: the calendar's grid, its agenda from
// a past day, the overdue lists of Today and the quick sheet, and the
// drawer's next payment all tell of the same unpaid payment, however far
// back; and an account added today asks for nothing of the months before.

import { describe, expect, it } from 'vitest';
import { defaultOverdraftTerms, trRules, type AppContext } from '../engine';
import { activeOf, visibleOf } from '../test-support/shown-states';
import { obligation, paid, stateOf } from '../test-support/view-fixtures';
import { agenda, overdueRows, upcomingDays } from './agenda';
import { calendarMonth } from './calendar';
import { monthRows } from './day-rows';
import { detailModel } from './detail';
import { payableItems } from './payables';
import { upcomingSummary } from './upcoming';
import { projectionOfPortfolio } from './figures/month-selectors';

const ctx: AppContext = { today: '2026-12-14', rules: trRules };

// The gas bill is due on the 22nd from September; October's and November's
// were paid, September's was not. The overdraft was added today.
const state = stateOf(
  {
    obligations: [obligation('G', { amount: 90_000, first_date: '2026-09-22', source_id: 'bank' })],
    overdrafts: [
      {
        account: {
          source_id: 'O',
          tax_profile: 'individual',
          balance: 1_250_000,
          terms: [defaultOverdraftTerms('monthly', ctx.today)],
          rates: [{ rate_monthly_bp: 425, valid_from: null }],
        },
      },
    ],
    payments: [
      paid({ kind: 'recurring', obligation_id: 'G', original_date: '2026-10-22' }, 90_000, '2026-10-22'),
      paid({ kind: 'recurring', obligation_id: 'G', original_date: '2026-11-22' }, 90_000, '2026-11-23'),
    ],
  },
  { G: { name: 'Doğalgaz' }, O: { name: 'Maaş hesabı' } },
);
const aktif = activeOf(state, ctx);
const september = 'recurring|G|2026-09-22';

describe('a payment unpaid three months back', () => {
  it('is overdue in the grid, and in the agenda from its day', () => {
    const grid = calendarMonth(aktif, ctx, '2026-09', projectionOfPortfolio(aktif.portfolio, ctx));
    expect(grid.days.get('2026-09-22')?.rows.map((row) => [row.key, row.status])).toEqual([[september, 'overdue']]);
    const fromItsDay = agenda(aktif, ctx, '2026-09-22', 14);
    expect(fromItsDay.days.map((day) => [day.date, day.rows.map((row) => row.key)])).toEqual([['2026-09-22', [september]]]);
    // From a later day it stands among what is overdue before it.
    expect(agenda(aktif, ctx, '2026-10-01', 14).overdue.map((row) => row.key)).toEqual([september]);
  });

  it.each([
    ['overdue rows', () => overdueRows(aktif, ctx).map((row) => row.date)],
    ['the calendar list', () => upcomingDays(aktif, ctx).overdue.map((row) => row.date)],
    ['Today', () => upcomingSummary(aktif.portfolio, ctx).overdue.map((row) => row.due_date)],
    ['the quick sheet', () => payableItems(aktif, ctx).filter((item) => item.overdue).map((item) => item.iso)],
    ['the drawer', () => [detailModel(visibleOf(state), 'G', ctx)!.next!].filter((next) => next.overdue).map((next) => next.due)],
  ])('is the one overdue payment of %s', (_, read) => {
    expect(read()).toEqual(['2026-09-22']);
  });
});

describe('an overdraft added today', () => {
  it.each(['2026-09', '2026-10', '2026-11'])('asks no interest of %s', (month) => {
    expect(monthRows(aktif, ctx, month).filter((row) => row.kind === 'overdraft')).toEqual([]);
  });

  it("has this month's charge", () => {
    expect(monthRows(aktif, ctx, '2026-12').filter((row) => row.kind === 'overdraft').map((row) => [row.date, row.status])).toEqual([['2026-12-31', 'estimated']]);
  });
});
