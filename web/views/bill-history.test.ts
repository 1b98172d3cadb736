import { describe, expect, it } from 'vitest';
import { addMonths, type Payment } from '../engine';
import { billHistory, billsSummary, increaseAlert } from './bill-history';
import { billOfMonth } from '../state/bill-months';
import { variableAmountOf, withVariableAmounts } from '../state/variable-amounts';
import { ctx, obligation, paid, stateOf } from '../test-support/view-fixtures';
import { activeOf } from '../test-support/shown-states';

describe('increase alert', () => {
  it.each([
    ['a rise of 45 %', [1000, 1000, 1000, 1000, 1450], null, 0.45],
    ['as high a year earlier', [1000, 1000, 1000, 1000, 1450], 1100, null],
    ['exactly 1,4 times the mean', [1000, 1000, 1000, 1000, 1400], null, 0.4],
    ['just under 1,4 times', [1000, 1000, 1000, 1000, 1399], null, null],
    ['last year covers exactly 1,4 times', [1000, 1000, 1000, 1000, 1400], 1000, null],
    ['only three paid months', [100, 100, 1000], null, null],
    ['the six months before the last', [9000, 1000, 1000, 1000, 1000, 1000, 1000, 1400], null, 0.4],
  ] as const)('%s', (_, paidAmounts, lastYear, oran) => {
    const alert = increaseAlert(paidAmounts, lastYear);
    expect(alert === null ? null : Number(alert.rise.toFixed(4))).toBe(oran);
  });
});

// A monthly bill from January 2025; today is 17 June 2026.
const bill = obligation('E', { amount: 100_000, first_date: '2025-01-05' });
const on = (month: string, amount: number | null): Payment =>
  paid({ kind: 'recurring', obligation_id: 'E', original_date: `${month}-05` }, amount, `${month}-06`);
const stateWith = (payments: Payment[], degisken = true) =>
  stateOf({ obligations: [bill], payments }, { E: { name: 'Elektrik', degisken } });

describe('bill history', () => {
  const payments = [
    on('2025-06', 110_000),
    ...['2026-01', '2026-02', '2026-03', '2026-04'].map((month) => on(month, 100_000)),
    on('2026-05', null),
    on('2026-06', 150_000),
  ];
  const history = billHistory(stateWith(payments), ctx, 'E')!;

  it('lists the last twelve months with last year beside them, and the paid months of two years', () => {
    expect(history.months.map((m) => m.month)).toEqual(Array.from({ length: 12 }, (_, k) => addMonths('2025-07', k)));
    expect(history.months.at(-1)).toEqual({ month: '2026-06', scheduled: true, paid: 150_000, estimated: false, short: false, lastYear: 110_000 });
    expect(history.months.at(-2)).toMatchObject({ paid: 100_000, estimated: true });
    expect(history).toMatchObject({ last: { month: '2026-06', amount: 150_000 }, monthsCounted: 7, thisYear: 650_000, last12: 650_000, mean3: 116_667 });
  });

  it('weighs the rise against the same month a year earlier', () => {
    // 1.500 against a mean of 1.000 and 1.100 a year earlier: 1.500 ≤ 1.540.
    expect(history.increase).toBeNull();
    expect(billHistory(stateWith(payments.slice(1)), ctx, 'E')!.increase).toEqual({ rise: 0.5, mean: 100_000 });
    expect(billHistory(stateWith(payments), ctx, 'other')).toBeNull();
  });

  it('sums every bill and lists those that rose', () => {
    // Paid months only: a marked-only month would be counted at the bill's
    // mean, which the active state puts in place of its amount.
    const summary = billsSummary(activeOf(stateWith(payments.slice(1).filter((p) => p.amount !== null)), ctx), ctx);
    expect(summary).toMatchObject({ last12: 550_000, thisYear: 550_000, rising: [{ ref: 'E', name: 'Elektrik', rise: 0.5 }] });
  });

  it('tells a month without an occurrence from one without a payment', () => {
    const state = stateWith(payments);
    expect(billOfMonth(bill, '2024-12', ctx, state)).toEqual({ scheduled: false, paid: null, estimated: false, short: false });
    expect(billOfMonth(bill, '2025-07', ctx, state)).toEqual({ scheduled: true, paid: null, estimated: false, short: false });
  });
});

describe('a fixed bill paid in part', () => {
  // Rent of 27.500 a month; April and May paid in full, June 15.000 of it.
  const payments = [on('2026-04', 2_750_000), on('2026-05', 2_750_000), on('2026-06', 1_500_000)];
  const rentState = (degisken: boolean) =>
    stateOf({ obligations: [{ ...bill, amount: 2_750_000 }], payments }, { E: { name: 'Kira', degisken } });
  it.each([
    // Two bills paid in full make no mean of three.
    ['fixed', false, { mean3: null, last: { month: '2026-05', amount: 2_750_000 }, monthsCounted: 2 }],
    ['variable', true, { mean3: 2_333_333, last: { month: '2026-06', amount: 1_500_000 }, monthsCounted: 3 }],
  ] as const)('counts in the means only as %s bills do', (_, degisken, figures) => {
    const history = billHistory(rentState(degisken), ctx, 'E')!;
    // What was paid is still what was spent.
    expect(history).toMatchObject({ ...figures, thisYear: 7_000_000 });
    expect(billsSummary(activeOf(rentState(degisken), ctx), ctx).bills[0]!.mean3).toBe(figures.mean3);
  });
});

describe('variable amount', () => {
  it.each([
    ['the three latest paid months', ['2026-03', '2026-04', '2026-05', '2026-06'], [90_000, 120_001, 120_000, 60_000], 100_000],
    ['looking back no more than twelve months', ['2025-06', '2025-07'], [50_000, 70_000], 70_000],
    ['rounded half up', ['2026-05', '2026-06'], [1, 2], 2],
    ['nothing from marked-only months', ['2026-05', '2026-06'], [null, null], null],
  ] as const)('is the mean of %s', (_, months, amounts, mean) => {
    const state = stateWith(months.map((month, k) => on(month, amounts[k]!)));
    expect(variableAmountOf(state, ctx, bill)).toBe(mean);
  });

  it('leaves a bill whose months were only marked paid at its own amount, still marked variable', () => {
    const state = stateWith([on('2026-05', null)]);
    expect(withVariableAmounts(state, ctx, state).portfolio.obligations![0]).toMatchObject({ amount: 100_000, variable_amount: true });
    const fixed = stateWith([on('2026-05', 90_000)], false);
    expect(withVariableAmounts(fixed, ctx, fixed)).toBe(fixed);
  });
});
