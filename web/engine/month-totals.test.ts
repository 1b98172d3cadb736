import { describe, expect, it } from 'vitest';
import { calcContext, isCardSource, paymentsOf } from './calc-context';
import { addMonths } from './dates';
import {
  cardMonthParts,
  loanMonthParts,
  obligationMonthParts,
  overdraftMonthPart,
  personalDebtMonthParts,
} from './month-parts';
import { monthTotals } from './month-totals';
import { personalDebtState } from './personal-debts';
import type { Portfolio } from './portfolio';
import { projectMonths } from './projection';
import { app, handPortfolio, obligation, paid } from '../test-support/test-portfolio';

describe('June 2026 of the hand portfolio, today 2026-05-20', () => {
  const june = monthTotals(handPortfolio, '2026-06', app);

  it('lists every part with its amount, remainder and certainty', () => {
    const rows = june.parts.map((part) => [part.ref, part.kind, part.due_date, part.amount, part.remaining, part.status, part.verified_by, part.note]);
    expect(rows).toEqual([
      // Cut 06-10, due ten days later on Saturday 06-20, paid on Monday; the
      // May statement of 500,000 repeats and its minimum is 20 %.
      ['K', 'card', '2026-06-22', 100_000, 100_000, 'estimated', null, null],
      // 1,000,000 × 500 bp × 30 days / 300,000 = 50,000 interest, × 1.30 tax.
      ['O', 'overdraft', '2026-06-30', 65_000, 65_000, 'estimated', null, null],
      // Installment 6, part-paid 30,000.
      ['L', 'loan', '2026-06-15', 100_000, 70_000, 'exact', 'user', null],
      ['R', 'recurring', '2026-06-01', 1_500_000, 1_500_000, 'exact', 'user', null],
      // The May bill of 05-28 moves past the feast to Monday 06-01.
      ['E', 'recurring', '2026-06-01', 100_000, 100_000, 'exact', 'user', null],
      // The June bill, expected 100,000, was paid 123,400.
      ['E', 'recurring', '2026-06-29', 123_400, 0, 'exact', 'user', null],
      ['P', 'installment', null, 0, 0, 'exact', null, 'reflected_on_card'],
      ['C', 'cheque', '2026-06-30', 2_000_000, 2_000_000, 'exact', 'user', null],
      ['N', 'recurring', '2026-06-05', null, null, 'unknown', null, 'amount_missing'],
      // Installment 3 of 300,000 with 100,000 paid on it.
      ['D', 'personal_debt', '2026-06-10', 300_000, 200_000, 'exact', null, null],
      // 100 dollars at 39.00 lira.
      ['U', 'personal_debt', '2026-06-10', 390_000, 390_000, 'estimated', null, null],
    ]);
    expect(june.parts[0]!.item_ref).toBe('card|K|2026-06');
    expect(june.parts[1]!.item_ref).toBe('overdraft|O|2026-06-30');
    expect(june.parts[5]!.item_ref).toBe('recurring|E|2026-06-28');
  });

  it('sums what is due and what is unpaid', () => {
    expect(june.gross).toMatchObject({
      total: 4_678_400,
      exact_part: 4_123_400,
      estimated_part: 555_000,
      unknown_count: 1,
      item_count: 11,
      status: 'INCOMPLETE',
    });
    expect(june.remaining).toMatchObject({ total: 4_425_000, estimated_part: 555_000, unknown_count: 1, status: 'INCOMPLETE' });
    expect(june.by_ref).toEqual(
      new Map([
        ['K', 100_000],
        ['O', 65_000],
        ['L', 100_000],
        ['R', 1_500_000],
        ['E', 223_400],
        ['P', 0],
        ['C', 2_000_000],
        ['N', null],
        ['D', 300_000],
        ['U', 390_000],
      ]),
    );
  });

  it('refuses a month that is not one', () => {
    expect(() => monthTotals(handPortfolio, '2026-13', app)).toThrow(new RangeError('geçersiz ay: 2026-13'));
  });
});

describe('month parts', () => {
  const ctx = calcContext(handPortfolio, app);
  const payments = paymentsOf(handPortfolio);

  it('gives a paid installment nothing to pay, and one of unknown amount no remainder', () => {
    const loan = handPortfolio.loans![0]!;
    expect(loanMonthParts(loan, '2026-04', app, payments, [])[0]).toMatchObject({ amount: 100_000, remaining: 0 });
    const unknown = { ...loan, installment_amount: null, rates: [] };
    expect(loanMonthParts(unknown, '2026-01', app, payments, [])[0]).toMatchObject({
      amount: null,
      remaining: null,
      status: 'unknown',
      verified_by: null,
      note: 'amount_missing',
    });
  });

  it('gives an overdraft without a charge in the month one part of 0', () => {
    const quarterly = {
      ...handPortfolio.overdrafts![0]!,
      account: {
        ...handPortfolio.overdrafts![0]!.account,
        terms: [{ charge_frequency: 'quarterly' as const, charge_day: 31, anchor_month: 3, valid_from: '2026-01-01' }],
      },
    };
    expect(overdraftMonthPart(quarterly, '2026-05', app, payments)).toEqual({
      ref: 'O',
      kind: 'overdraft',
      item_ref: null,
      due_date: null,
      amount: 0,
      remaining: 0,
      status: 'exact',
      verified_by: null,
      note: null,
    });
  });

  it('gives a plan paid from the bank its occurrences, one charged to a card a part of 0', () => {
    const plan = handPortfolio.obligations!.find((entry) => entry.id === 'P')!;
    expect(obligationMonthParts(plan, '2026-06', app, payments, [], true)).toMatchObject([{ amount: 0, note: 'reflected_on_card' }]);
    expect(obligationMonthParts({ ...plan, source_id: 'bank' }, '2026-06', app, payments, [], false)).toMatchObject([
      { item_ref: 'installment|P|4', due_date: '2026-06-10', amount: 50_000, remaining: 50_000 },
    ]);
    expect(isCardSource(handPortfolio, 'K')).toBe(true);
    expect(isCardSource(handPortfolio, 'bank')).toBe(false);
  });

  it('gives a bill without a first date one dateless part a month', () => {
    const dateless = obligation('X', { amount: 40_000 });
    expect(obligationMonthParts(dateless, '2026-06', app, payments, [], false)).toEqual([
      { ref: 'X', kind: 'recurring', item_ref: null, due_date: null, amount: 40_000, remaining: 40_000, status: 'exact', verified_by: 'user', note: null },
    ]);
  });

  it('converts what is unpaid of a past foreign installment at its due date', () => {
    const entry = handPortfolio.personal_debts![1]!;
    const rates = [
      { unit: 'USD' as const, rate_try: 3_800, as_of: '2026-04-01', source: 'user' as const },
      { unit: 'USD' as const, rate_try: 3_900, as_of: '2026-05-15', source: 'user' as const },
    ];
    const withPayment = { ...entry, payments: [{ paid_on: '2026-04-20', amount: 4_000, item_number: 1 }] };
    const view = personalDebtState(withPayment, { fx_rates: rates }, ctx);
    expect(personalDebtMonthParts(view, '2026-04', { fx_rates: rates }, app)).toMatchObject([
      { item_ref: 'installment|U|1', amount: 380_000, remaining: 228_000, status: 'estimated' },
    ]);
  });

  describe('a card without cut dates', () => {
    const undated = (statements: object[]): Portfolio['cards'] => [
      { account: { source_id: 'I', limit: null, terms: [], statements: statements as never } },
    ];
    const imported = { id: 'imp', period_start: null, period_end: null, statement_amount: 250_000, minimum_amount: null, due_date: null, entered_by: 'import' };

    it('is due a placeholder a month from the current month on', () => {
      const cards = undated([imported]);
      const parts = (month: string) => cardMonthParts({ cards }, cards![0]!, month, ctx, []);
      expect(parts('2026-04')).toEqual([]);
      for (const month of ['2026-05', '2026-09']) {
        expect(parts(month)).toEqual([
          { ref: 'I', kind: 'card', item_ref: null, due_date: null, amount: null, remaining: null, status: 'unknown', verified_by: null, note: 'amount_missing' },
        ]);
      }
    });

    it('is due its printed due dates, then a placeholder a month', () => {
      const cards = undated([{ ...imported, due_date: '2026-06-05', minimum_amount: 50_000 }]);
      const payment = { id: 'x', target_type: 'statement' as const, target_id: 'imp', paid_on: '2026-06-01', kind: 'other' as const, amount: 20_000 };
      const parts = (month: string) => cardMonthParts({ cards }, cards![0]!, month, ctx, [payment]);
      expect(parts('2026-06')).toMatchObject([{ due_date: '2026-06-05', amount: 50_000, remaining: 30_000, status: 'exact', verified_by: 'import' }]);
      expect(parts('2026-05')).toEqual([]);
      expect(parts('2026-07')).toMatchObject([{ due_date: null, note: 'amount_missing' }]);
    });
  });
});

// The totals work each item out once for many months; the parts must be
// those of the plain per-kind functions, month by month.
describe('parts over a run of months', () => {
  const portfolio: Portfolio = {
    ...handPortfolio,
    cards: [
      ...handPortfolio.cards!,
      {
        account: {
          source_id: 'K2',
          limit: 9_000_000,
          terms: [],
          statements: [
            { id: 'a', period_start: null, period_end: '2026-03-25', statement_amount: 700_000, minimum_amount: 150_000, due_date: '2026-04-06', entered_by: 'bank' },
            { id: 'b', period_start: null, period_end: '2026-04-25', statement_amount: 400_000, minimum_amount: null, due_date: '2026-05-06', entered_by: 'user' },
          ],
        },
      },
      { account: { source_id: 'K2-ek', limit: null, parent_card_id: 'K2', terms: [], statements: [] } },
    ],
    payments: [
      ...handPortfolio.payments!,
      // Overpaid: the credit lowers the months after.
      paid({ kind: 'card', source_id: 'K2', period: '2026-04' }, 550_000, '2026-05-04'),
      paid({ kind: 'card', source_id: 'K', period: '2026-07' }, 40_000, '2026-05-18'),
      paid({ kind: 'overdraft', source_id: 'O', charge_date: '2026-05-31' }, 10_000, '2026-05-19'),
      paid({ kind: 'recurring', obligation_id: 'R', original_date: '2026-07-01' }, null, '2026-05-19'),
    ],
  };

  it('matches the per-kind functions in every month, with or without a shared context', () => {
    const ctx = calcContext(portfolio, app);
    const payments = paymentsOf(portfolio);
    const expected = (month: string) => [
      ...portfolio.cards!.flatMap((entry) => cardMonthParts(portfolio, entry, month, ctx, payments)),
      ...portfolio.overdrafts!.map((entry) => overdraftMonthPart(entry, month, app, payments)),
      ...portfolio.loans!.flatMap((loan) => loanMonthParts(loan, month, app, payments, [])),
      ...portfolio.obligations!.flatMap((entry) =>
        obligationMonthParts(entry, month, app, payments, [], isCardSource(portfolio, entry.source_id)),
      ),
      ...portfolio.personal_debts!.flatMap((entry) => personalDebtMonthParts(personalDebtState(entry, portfolio, ctx), month, portfolio, app)),
    ];
    const months = Array.from({ length: 14 }, (_, k) => addMonths('2026-03', k));
    const projected = projectMonths(portfolio, ctx, { from: '2026-03', months: 14 });
    const plain = projectMonths(portfolio, app, { from: '2026-03', months: 14 });
    months.forEach((month, k) => {
      expect(projected.months[k]!.parts).toEqual(expected(month));
      expect(monthTotals(portfolio, month, ctx)).toEqual(projected.months[k]);
      expect(plain.months[k]).toEqual(projected.months[k]);
    });
  });

  it('keeps the figures of a context with the portfolio it was built from', () => {
    const ctx = calcContext(portfolio, app);
    const before = monthTotals(portfolio, '2026-06', ctx);
    const changed = { ...portfolio, payments: [...portfolio.payments!, paid({ kind: 'installment', obligation_id: 'C', number: 1 }, null)] };
    expect(monthTotals(changed, '2026-06', ctx).gross).toEqual(before.gross);
    expect(monthTotals(changed, '2026-06', ctx).remaining.total).toBe(before.remaining.total - 2_000_000);
  });
});
