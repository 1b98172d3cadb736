// The lists by day start from those of the state before; each change must
// show in them, and in no day it did not touch.

import { describe, expect, it } from 'vitest';
import type { ItemRef, Obligation } from '../engine';
import type { AppState } from '../state/store';
import { upcomingDays, periodSummary } from './agenda';
import { calendarMonth } from './calendar';
import type { DayRow } from './day-rows';
import { payableItems } from './payables';
import { projectionOfPortfolio } from './figures/month-selectors';
import { ctx, obligation, paid, stateOf } from '../test-support/view-fixtures';
import { activeOf } from '../test-support/shown-states';

// Today is Wednesday 17 June 2026: cheque A was due on the 10th, B and C fall
// due next Tuesday, the last day of this week's summary.
const cheque = (id: string, date: string) => obligation(id, { kind: 'cheque', amount: 100_000, first_date: date });
const start = stateOf({ obligations: [cheque('A', '2026-06-10'), cheque('B', '2026-06-23'), cheque('C', '2026-06-23')] }, { A: { name: 'Çek A' } });

function shown(state: AppState) {
  const aktif = activeOf(state, ctx);
  const row = (r: DayRow) => `${r.name} ${r.status}`;
  const days = upcomingDays(aktif, ctx);
  const june = calendarMonth(aktif, ctx, '2026-06', projectionOfPortfolio(aktif.portfolio, ctx));
  const week = periodSummary(aktif, ctx, 'hafta');
  return {
    overdue: days.overdue.map(row),
    days: days.days.map((day) => [day.date, day.rows.map(row), day.total.total]),
    june: [...june.days.values()].map((day) => [day.date, day.rows.map(row)]),
    week: [week.count, week.total.total],
    payables: payableItems(aktif, ctx, 30).map((entry) => `${entry.name} ${entry.dateText}`),
  };
}

const edited = (state: AppState, id: string, change: Partial<Obligation>): AppState => ({
  ...state,
  portfolio: { ...state.portfolio, obligations: state.portfolio.obligations!.map((o) => (o.id === id ? { ...o, ...change } : o)) },
});
const chequeRef = (id: string): ItemRef => ({ kind: 'installment', obligation_id: id, number: 1 });

// Each change is made on the state the one before it left.
const steps: [string, (state: AppState) => AppState, ReturnType<typeof shown>][] = [
  [
    'B paid',
    (state) => ({ ...state, portfolio: { ...state.portfolio, payments: [paid(chequeRef('B'), 100_000)] } }),
    {
      overdue: ['Çek A overdue'],
      days: [['2026-06-23', ['B paid', 'C exact'], 100_000]],
      june: [['2026-06-10', ['Çek A overdue']], ['2026-06-23', ['B paid', 'C exact']]],
      week: [1, 100_000],
      payables: ['Çek A 10 Haz', 'C 23 Haz'],
    },
  ],
  [
    'C moved a day later',
    (state) => edited(state, 'C', { first_date: '2026-06-24' }),
    {
      overdue: ['Çek A overdue'],
      days: [['2026-06-23', ['B paid'], 0], ['2026-06-24', ['C exact'], 100_000]],
      june: [['2026-06-10', ['Çek A overdue']], ['2026-06-23', ['B paid']], ['2026-06-24', ['C exact']]],
      week: [0, 0],
      payables: ['Çek A 10 Haz', 'C 24 Haz'],
    },
  ],
  [
    'A renamed',
    (state) => ({ ...state, labels: new Map(state.labels).set('A', { name: 'Senet A' }) }),
    {
      overdue: ['Senet A overdue'],
      days: [['2026-06-23', ['B paid'], 0], ['2026-06-24', ['C exact'], 100_000]],
      june: [['2026-06-10', ['Senet A overdue']], ['2026-06-23', ['B paid']], ['2026-06-24', ['C exact']]],
      week: [0, 0],
      payables: ['Senet A 10 Haz', 'C 24 Haz'],
    },
  ],
  [
    'A moved beside B',
    (state) => edited(state, 'A', { first_date: '2026-06-23' }),
    {
      overdue: [],
      days: [['2026-06-23', ['Senet A exact', 'B paid'], 100_000], ['2026-06-24', ['C exact'], 100_000]],
      june: [['2026-06-23', ['Senet A exact', 'B paid']], ['2026-06-24', ['C exact']]],
      week: [1, 100_000],
      payables: ['Senet A 23 Haz', 'C 24 Haz'],
    },
  ],
  [
    'B deleted',
    (state) => ({ ...state, portfolio: { ...state.portfolio, obligations: state.portfolio.obligations!.filter((o) => o.id !== 'B') } }),
    {
      overdue: [],
      days: [['2026-06-23', ['Senet A exact'], 100_000], ['2026-06-24', ['C exact'], 100_000]],
      june: [['2026-06-23', ['Senet A exact']], ['2026-06-24', ['C exact']]],
      week: [1, 100_000],
      payables: ['Senet A 23 Haz', 'C 24 Haz'],
    },
  ],
];

describe('the lists by day after one change after another', () => {
  it('start from the lists as they stand', () => {
    expect(shown(start)).toEqual({
      overdue: ['Çek A overdue'],
      days: [['2026-06-23', ['B exact', 'C exact'], 200_000]],
      june: [['2026-06-10', ['Çek A overdue']], ['2026-06-23', ['B exact', 'C exact']]],
      week: [2, 200_000],
      payables: ['Çek A 10 Haz', 'B 23 Haz', 'C 23 Haz'],
    });
  });

  it('show each change', () => {
    let state = start;
    shown(state);
    for (const [name, change, expected] of steps) {
      state = change(state);
      expect(shown(state), name).toEqual(expected);
    }
  });
});
