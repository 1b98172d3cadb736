import { describe, expect, it } from 'vitest';
import { projectMonths } from './projection';
import type { Portfolio } from './portfolio';
import { app, handPortfolio, paid } from '../test-support/test-portfolio';

describe('projection', () => {
  it('covers the twelve months after today by default', () => {
    const projection = projectMonths(handPortfolio, app);
    expect(projection.months.map((month) => month.month)).toEqual([
      '2026-06', '2026-07', '2026-08', '2026-09', '2026-10', '2026-11',
      '2026-12', '2027-01', '2027-02', '2027-03', '2027-04', '2027-05',
    ]);
    expect(projection.minimums).toEqual(projection.loads.map((load) => load.total));
    // June's 4.678,4 falling due, less what was paid of it ahead: 300 of the
    // loan's installment, 1.000 of the debt's third, the bill's 1.234.
    expect(projection.months[0]!.gross.total).toBe(4_678_400);
    expect(projection.minimums[0]).toBe(4_678_400 - 30_000 - 100_000 - 123_400);
    expect(projection.heavy.heavy_months).toEqual(projection.heavy.heavy_indices.map((index) => projection.months[index]!.month));
  });

  it('weighs a month ahead at what is left to pay of it, a month under way at all that falls due in it', () => {
    // The loan's July installment (1.000) paid in full ahead, August's half; May's, this month's, paid too.
    const installment = (number: number) => ({ kind: 'installment' as const, obligation_id: 'L', number });
    const portfolio: Portfolio = {
      ...handPortfolio,
      payments: [...handPortfolio.payments!, paid(installment(7), 100_000), paid(installment(8), 50_000), paid(installment(5), 100_000)],
    };
    const months = { from: '2026-05', months: 4 };
    const before = projectMonths(handPortfolio, app, months);
    const after = projectMonths(portfolio, app, months);
    expect(after.minimums.map((load, k) => before.minimums[k]! - load)).toEqual([0, 0, 100_000, 50_000]);
    // What falls due stays what it was.
    expect(after.months.map((month) => month.gross.total)).toEqual(before.months.map((month) => month.gross.total));
  });

  it('marks heavy months against the median of the others', () => {
    // The cheque makes June heavy; the months after repeat one another.
    const projection = projectMonths(handPortfolio, app, { months: 4 });
    expect(projection.heavy.heavy_months).toEqual(['2026-06']);
    expect(projectMonths(handPortfolio, app, { months: 4, threshold_x100: 10_000 }).heavy.heavy_months).toEqual([]);
  });

  it.each([0, -1, 1.5])('refuses %s months', (months) => {
    expect(() => projectMonths(handPortfolio, app, { months })).toThrow(new RangeError(`ay sayısı pozitif tam sayı olmalı: ${months}`));
  });

  it.each<[string, Portfolio, string[]]>([
    ['nothing', {}, []],
    ['the hand portfolio', handPortfolio, ['card_last_statement_repeats', 'overdraft_balance_constant', 'incomplete_months']],
    [
      'a card with terms read off its statement',
      {
        cards: [
          {
            account: {
              source_id: 'k',
              limit: 1_000_000,
              terms: [],
              statements: [{ id: 's', period_start: null, period_end: '2026-05-05', statement_amount: 0, minimum_amount: 0, due_date: '2026-05-15', entered_by: 'user' }],
            },
          },
        ],
      },
      ['card_last_statement_repeats', 'card_terms_inferred'],
    ],
  ])('states its assumptions for %s', (_, portfolio, assumptions) => {
    expect(projectMonths(portfolio, app).assumptions).toEqual(assumptions);
  });
});
