import { describe, expect, it } from 'vitest';
import { calcContext } from './calc-context';
import { currentDebtTotals } from './current-debt';
import type { Payment } from './payments';
import type { Portfolio } from './portfolio';
import { app, handPortfolio, obligation, paid } from '../test-support/test-portfolio';

describe('current debt of the hand portfolio, today 2026-05-20', () => {
  const debt = currentDebtTotals(handPortfolio, app);

  it('gives one part per item that owes something', () => {
    expect(debt.parts.map((part) => [part.ref, part.kind, part.amount, part.status, part.verified_by, part.counted])).toEqual([
      // The May statement of 500,000 and the three installments of 50,000
      // of plan P still to be billed after its cut.
      ['K', 'card', 650_000, 'exact', 'user', true],
      ['O', 'overdraft', 1_000_000, 'exact', 'user', true],
      // Four of twelve installments of 100,000 paid, at no interest.
      ['L', 'loan', 800_000, 'estimated', null, true],
      ['C', 'cheque', 2_000_000, 'exact', 'user', true],
      ['D', 'personal_debt', 800_000, 'exact', null, true],
      // 300 dollars at 39.00 lira.
      ['U', 'personal_debt', 1_170_000, 'estimated', null, true],
    ]);
  });

  it('totals the counted parts', () => {
    expect(debt.total).toMatchObject({ total: 6_420_000, estimated_part: 1_970_000, unknown_count: 0, status: 'ESTIMATED', item_count: 6 });
    expect(debt.total.parts).toHaveLength(6);
    expect(debt.by_ref.get('K')).toBe(650_000);
  });
});

describe('current debt', () => {
  const card = (source_id: string, parent_card_id: string | null = null) => ({
    account: {
      source_id,
      limit: null,
      parent_card_id,
      terms: [],
      statements: parent_card_id
        ? []
        : [{ id: `${source_id}-s`, period_start: null, period_end: '2026-05-10', statement_amount: 10_000, minimum_amount: null, due_date: '2026-05-20', entered_by: 'bank' as const }],
    },
  });

  it('does not count a supplementary card, and lists unknown plans charged to the card', () => {
    const portfolio: Portfolio = {
      cards: [card('A'), card('A-ek', 'A')],
      obligations: [
        obligation('no-amount', { kind: 'installment', source_id: 'A-ek', first_date: '2026-01-10', count: 12 }),
        obligation('no-count', { kind: 'installment', source_id: 'A', amount: 5_000, first_date: '2026-01-10' }),
        obligation('billed-out', { kind: 'installment', source_id: 'A', count: 3, billed_count: 3 }),
        obligation('dated-out', { kind: 'installment', source_id: 'A', first_date: '2026-01-10', count: 5 }),
      ],
    };
    const { parts, total } = currentDebtTotals(portfolio, app);
    expect(parts.map((part) => [part.ref, part.kind, part.amount, part.status, part.counted])).toEqual([
      ['A', 'card', 10_000, 'exact', true],
      ['no-amount', 'installment', null, 'unknown', true],
      ['no-count', 'installment', null, 'unknown', true],
      ['A-ek', 'card', 0, 'exact', false],
    ]);
    expect(total).toMatchObject({ total: 10_000, unknown_count: 2, status: 'INCOMPLETE' });
  });

  it('sums what is left of a plan, and knows nothing when one occurrence is unknown', () => {
    const plan = obligation('T', { kind: 'installment', source_id: 'bank', amount: 25_000, first_date: '2026-01-05', count: 6 });
    const payments = [paid({ kind: 'installment', obligation_id: 'T', number: 1 }, 25_000), paid({ kind: 'installment', obligation_id: 'T', number: 2 }, 10_000)];
    expect(currentDebtTotals({ obligations: [plan], payments }, app).parts).toEqual([
      { ref: 'T', kind: 'installment', amount: 115_000, status: 'exact', verified_by: 'user', counted: true },
    ]);
    const note = obligation('S', { kind: 'note', first_date: '2026-09-01' });
    expect(currentDebtTotals({ obligations: [note] }, app).parts).toEqual([
      { ref: 'S', kind: 'note', amount: null, status: 'unknown', verified_by: null, counted: true },
    ]);
  });

  it.each([
    [obligation('T', { kind: 'installment', amount: 1, count: 3 }), 'ilk vade gerekli: T'],
    [obligation('T', { kind: 'installment', amount: 1, first_date: '2026-01-01' }), 'taksitte sayı ya da bitiş gerekli: T'],
  ])('refuses a plan that has no end: %#', (plan, message) => {
    expect(() => currentDebtTotals({ obligations: [plan] }, app)).toThrow(new RangeError(message));
  });
});

describe('the debt of each state follows its payments, though the items are the same objects', () => {
  // Each step pays on the state the one before left, as the page does, so
  // the figures kept for the loan and the plan meet every payment; the
  // loan's paid count reads installments only up to the first one left open.
  const plan = obligation('T', { kind: 'installment', source_id: 'bank', amount: 25_000, first_date: '2026-01-05', count: 6 });
  const installment = (obligation_id: string, number: number, amount: number | null): Payment => paid({ kind: 'installment', obligation_id, number }, amount);
  const steps: [string, Payment, Record<string, number>][] = [
    ['an installment past the first one left open', installment('L', 7, 100_000), { L: 800_000, T: 150_000 }],
    ['the first one left open', installment('L', 5, 100_000), { L: 700_000, T: 150_000 }],
    ['the rest of a part-paid one, which closes the run up to the one paid ahead', installment('L', 6, 70_000), { L: 500_000, T: 150_000 }],
    ['a plan installment', installment('T', 2, 25_000), { L: 500_000, T: 125_000 }],
    ['a plan installment marked paid', installment('T', 6, null), { L: 500_000, T: 100_000 }],
  ];

  it('step after step', () => {
    let portfolio: Portfolio = { ...handPortfolio, obligations: [...handPortfolio.obligations!, plan] };
    const owed = (p: Portfolio) => {
      const { by_ref } = currentDebtTotals(p, calcContext(p, app));
      return { L: by_ref.get('L'), T: by_ref.get('T') };
    };
    expect(owed(portfolio)).toEqual({ L: 800_000, T: 150_000 });
    for (const [name, payment, expected] of steps) {
      portfolio = { ...portfolio, payments: [...portfolio.payments!, payment] };
      expect(owed(portfolio), name).toEqual(expected);
    }
  });
});
