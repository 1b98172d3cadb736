import { describe, expect, it } from 'vitest';
import type { Loan, Portfolio } from '../engine';
import { overdueRows, upcomingDays } from './agenda';
import { withVariableAmounts } from '../state/variable-amounts';
import { addMonths, monthOf } from '../engine';
import { monthRows, ownRowsOf, ownRowsWithStatus, rowStatus, statusOrder, type RowStatus } from './day-rows';
import { portfolioFigures } from './figures/portfolio-figures';
import { app as benchApp, benchState } from '../test-support/bench-portfolio';
import { dayGroup, filterDay } from './row-groups';
import { card, ctx, obligation, paid, stateOf, TODAY } from '../test-support/view-fixtures';
import { activeOf } from '../test-support/shown-states';

describe('rowStatus', () => {
  const past = '2026-06-10';
  const later = '2026-06-20';
  it.each([
    [true, past, 'recurring', 100, 'exact', 'paid'],
    [false, past, 'overdraft', null, 'unknown', 'missing'],
    [false, past, 'overdraft', 100, 'exact', 'estimated'],
    [false, past, 'card', null, 'unknown', 'missing'],
    [false, past, 'card', 100, 'exact', 'overdue'],
    [false, past, 'recurring', null, 'unknown', 'overdue'],
    [false, TODAY, 'recurring', 100, 'exact', 'exact'],
    [false, later, 'loan', null, 'unknown', 'missing'],
    [false, later, 'card', 100, 'unverified', 'estimated'],
    [false, later, 'loan', 100, 'estimated', 'estimated'],
    [false, null, 'recurring', 100, 'exact', 'exact'],
  ] as const)('paid %s, due %s, %s of %s (%s) is %s', (isPaid, date, kind, amount, status, expected) => {
    expect(rowStatus(isPaid, date, kind, amount, status, TODAY)).toBe(expected satisfies RowStatus);
  });
});

const loan: Loan = {
  id: 'L',
  principal: null,
  installment_amount: 100_000,
  count: 3,
  first_date: '2026-05-14',
  drawn_on: null,
  rates: [],
  balance_snapshots: [],
  early_close_fee_bp: null,
};

// The card is cut on the 4th and due ten days later; the loan falls on the
// 14th; both land on Sunday 14 June. The plan is charged to the card.
const june: Portfolio = {
  cards: [card('K', 4, { '2026-06-04': 500_000 })],
  loans: [loan],
  obligations: [
    obligation('R', { amount: 50_000, first_date: '2026-04-10' }),
    obligation('P', { kind: 'installment', source_id: 'K', amount: 30_000, first_date: '2026-05-20', count: 3 }),
  ],
  payments: [paid({ kind: 'installment', obligation_id: 'L', number: 1 }, null, '2026-05-14')],
};
const state = stateOf(june, { K: { name: 'Kart', last4: '1234' }, P: { name: 'Telefon' } });

describe('month rows', () => {
  const rows = monthRows(activeOf(state, ctx), ctx, '2026-06');
  const row = (key: string) => rows.find((r) => r.key === key)!;

  it('show a due date moved off a Sunday with the date it had, and none for a business day', () => {
    expect(row('card|K|2026-06')).toMatchObject({ date: '2026-06-15', shiftedFrom: '2026-06-14', typeLabel: 'Dönem borcu', amount: 500_000 });
    expect(row('card|K|2026-06').minimum).toEqual({ amount: expect.any(Number), status: 'estimated' });
    expect(row('installment|L|2')).toMatchObject({ date: '2026-06-15', shiftedFrom: '2026-06-14', typeLabel: 'Taksit 2/3' });
    expect(row('recurring|R|2026-06-10')).toMatchObject({ date: '2026-06-10', status: 'overdue' });
    expect(row('recurring|R|2026-06-10').shiftedFrom).toBeUndefined();
  });

  it('put a plan charged to a card on its day after the day own rows, out of its total and count, not payable', () => {
    // 20 June is a Saturday: the installment is charged on Monday the 22nd.
    const reflected = row('yansir|P|2');
    expect(reflected).toMatchObject({ item_ref: null, date: '2026-06-22', reflectedOn: 'Kart', name: 'Telefon', status: 'exact' });
    const own = { ...row('recurring|R|2026-06-10'), date: '2026-06-22' };
    const day = dayGroup('2026-06-22', [reflected, own]);
    expect(day.rows.map((r) => r.key)).toEqual(['recurring|R|2026-06-10', 'yansir|P|2']);
    expect(day.total.total).toBe(50_000);
    expect(day.dots).toEqual(['overdue']);
  });

  it('keep a paid row at its scheduled amount, not payable; a day of paid rows totals zero with the dot "paid"', () => {
    const may = monthRows(activeOf(state, ctx), ctx, '2026-05');
    const first = may.find((r) => r.key === 'installment|L|1')!;
    expect(first).toMatchObject({ status: 'paid', amount: 100_000, item_ref: null });
    const day = dayGroup('2026-05-14', [first]);
    expect([day.total.total, day.dots]).toEqual([0, ['paid']]);
    expect(filterDay(day, 'odemeler')).toBeNull();
    expect(filterDay(day, 'odenenler')).toEqual(day);
  });
});

describe('overdue rows', () => {
  // Cut on the 25th, due ten days later: March's period falls due in April.
  const portfolio: Portfolio = {
    cards: [card('K', 25, { '2026-02-25': 200_000, '2026-03-25': 300_000, '2026-04-25': 400_000 })],
    obligations: [obligation('R', { amount: 50_000, first_date: '2026-03-10' })],
  };
  const late = stateOf(portfolio);

  // February's period fell due in March, three months back; March's in April.
  // The bill's March payment is three months back too, and still unpaid.
  it("reach back to a card's period two months back and no further, to an item's first payment otherwise", () => {
    expect(overdueRows(activeOf(late, ctx), ctx).map((r) => r.key)).toEqual(['recurring|R|2026-03-10', 'recurring|R|2026-04-10']);
    const days = upcomingDays(activeOf(late, ctx), ctx, 30);
    expect(days.overdue.map((r) => r.key)).toEqual([
      'recurring|R|2026-03-10',
      'recurring|R|2026-04-10',
      'card|K|2026-04',
      'recurring|R|2026-05-10',
      'card|K|2026-05',
      'recurring|R|2026-06-10',
    ]);
    expect(days.days.map((d) => d.date)).toEqual(['2026-07-06', '2026-07-10']);
  });
});

describe("an item's rows of one status", () => {
  // Every kind of item, shifted and numbered rows, a variable bill, over a year back.
  const state = activeOf(benchState(1), benchApp);
  const pass = portfolioFigures(state.portfolio, benchApp);
  const months = Array.from({ length: 15 }, (_, k) => addMonths(monthOf(benchApp.today), k - 13));
  it.each(statusOrder)('are its rows of the month that are %s, each as the month has it', (status) => {
    let found = 0;
    for (const cell of pass.allCells()) {
      for (const month of months) {
        const rows = ownRowsWithStatus(pass, cell, state.labels, month, status);
        expect(rows).toEqual(ownRowsOf(pass, cell, { labels: state.labels, month }).filter((row) => row.status === status));
        found += rows.length;
      }
    }
    expect(found).toBeGreaterThan(0);
  });
});

describe('variable bills', () => {
  // Paid 1.300, 1.100 and 600 lira in March to May; June is open.
  const bill = obligation('V', { amount: 100_000, first_date: '2026-03-05' });
  const payments = [
    paid({ kind: 'recurring', obligation_id: 'V', original_date: '2026-03-05' }, 130_000, '2026-03-05'),
    paid({ kind: 'recurring', obligation_id: 'V', original_date: '2026-04-05' }, 110_000, '2026-04-06'),
    paid({ kind: 'recurring', obligation_id: 'V', original_date: '2026-05-05' }, 60_000, '2026-05-05'),
  ];
  const raw = stateOf({ obligations: [bill], payments }, { V: { name: 'Elektrik', degisken: true } });
  const varied = withVariableAmounts(raw, ctx, raw);

  it('count a month paid below the mean as paid at what was paid, and the mean for what is open', () => {
    expect(varied.portfolio.obligations![0]).toMatchObject({ amount: 100_000, variable_amount: true });
    expect(monthRows(activeOf(varied, ctx), ctx, '2026-05')[0]).toMatchObject({ status: 'paid', amount: 60_000, amountStatus: 'exact' });
    expect(monthRows(activeOf(varied, ctx), ctx, '2026-06')[0]).toMatchObject({ status: 'overdue', amount: 100_000, amountStatus: 'estimated' });
    expect(upcomingDays(activeOf(varied, ctx), ctx).overdue.map((r) => r.key)).toEqual(['recurring|V|2026-06-05']);
  });
});

describe('a bill left unpaid in several months', () => {
  it('lists a row for each, each naming its month', () => {
    // Rent on the 5th, nothing paid since April; today is 17 June 2026.
    const state = activeOf(stateOf({ obligations: [obligation('R', { amount: 1_500_000, first_date: '2026-04-05' })] }), ctx);
    expect(upcomingDays(state, ctx).overdue.map((row) => [row.date, row.typeLabel])).toEqual([
      ['2026-04-06', 'Düzenli ödeme · Nisan 2026'],
      ['2026-05-05', 'Düzenli ödeme · Mayıs 2026'],
      ['2026-06-05', 'Düzenli ödeme · Haziran 2026'],
    ]);
  });
});
