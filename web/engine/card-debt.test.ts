import { describe, expect, it } from 'vitest';
import { cardDebt, remainingInstallments } from './card-debt';
import { MoneyError } from './errors';
import type { CardInstallment } from './portfolio';
import { card, context, payment, statement, terms } from './test-cards';

const plan = (count: number, extra: Partial<CardInstallment> = {}): CardInstallment => ({
  obligation_id: 'o1',
  installment_amount: 1_000,
  count,
  first_date: '2025-04-01',
  billed_count: null,
  ...extra,
});

describe('installments still to be billed', () => {
  const endOfMonth = plan(6, { first_date: '2025-01-31' });

  it.each([
    ['2025-01-30', 6],
    ['2025-01-31', 5],
    ['2025-04-29', 3],
    ['2025-04-30', 2], // 01-31, 02-28, 03-31 and 04-30 are billed
    ['2030-01-01', 0],
  ])('on %s: %i', (date, remaining) => {
    expect(remainingInstallments(endOfMonth, date)).toBe(remaining);
  });

  it('trusts a known billed count over the dates', () => {
    expect(remainingInstallments(plan(6, { billed_count: 2 }), '2030-01-01')).toBe(4);
    expect(remainingInstallments(plan(6, { billed_count: 6 }), '2000-01-01')).toBe(0);
    expect(remainingInstallments(plan(0), '2030-01-01')).toBe(0);
  });

  it.each<[Partial<CardInstallment>, Error]>([
    [{ billed_count: 7 }, new RangeError('billed_count taksit sayısını aşamaz')],
    [{ billed_count: 1.5 }, new RangeError('billed_count negatif olmayan tam sayı olmalı: 1.5')],
    [{ count: -1 }, new RangeError('count negatif olmayan tam sayı olmalı: -1')],
    [{ installment_amount: -1 }, new MoneyError('negative_amount', 'installment_amount negatif olamaz')],
    [{ first_date: '2025-02-30' }, new RangeError('geçersiz tarih: 2025-02-30')],
  ])('refuses %j', (change, error) => {
    expect(() => remainingInstallments(plan(6, change), '2025-04-30')).toThrow(error);
  });
});

describe('card debt', () => {
  const may = statement('may', '2025-05-15', 10_000);
  // Two of the six installments fall on or before May's cut.
  const k = card({ terms: [terms(15)], statements: [may], installments: [plan(6)] });
  const paidPart = [payment('2025-05', 4_000, '2025-05-20')];

  it('adds the unpaid statement and the installments still to come', () => {
    expect(cardDebt(k, context('2025-06-10'), paidPart)).toEqual({
      source_id: 'k1',
      basis: 'statement',
      statement_id: 'may',
      period: '2025-05',
      statement_amount: 10_000,
      statement_remaining: 6_000,
      installments_amount: 4_000,
      installments_remaining_count: 4,
      card_credit: 0,
      credit_offset: 0,
      amount: 10_000,
      status: 'exact',
      verified_by: 'user',
      included_in_totals: true,
      as_of: null,
    });
  });

  it('marks the debt unverified once the next cut has passed', () => {
    expect(cardDebt(k, context('2025-06-15'), paidPart)).toMatchObject({ basis: 'last_known', status: 'unverified', amount: 10_000 });
  });

  it('nets an open credit against the installments to come only', () => {
    const overpaid = [payment('2025-05', 18_000, '2025-05-20')];
    const longer = card({ ...k, installments: [plan(7)] });
    expect(cardDebt(longer, context('2025-06-10'), overpaid)).toMatchObject({
      statement_remaining: 0,
      installments_amount: 5_000,
      card_credit: 8_000,
      credit_offset: 5_000,
      amount: 0,
      status: 'estimated',
    });
  });

  it('counts a settlement without an amount as paying the statement', () => {
    expect(cardDebt(k, context('2025-06-10'), [payment('2025-05', null, '2025-05-20')])).toMatchObject({
      statement_remaining: 0,
      amount: 4_000,
      status: 'exact',
    });
  });

  it('knows no debt without a statement, but still reports the installments as of today', () => {
    const bare = card({ terms: [terms(15)], installments: [plan(6)] });
    expect(cardDebt(bare, context('2025-06-10'), [])).toMatchObject({
      basis: 'none',
      amount: null,
      status: 'unknown',
      installments_amount: 3_000,
      installments_remaining_count: 3,
      included_in_totals: false,
    });
  });

  it('takes an undated imported statement as unverified', () => {
    const imported = card({ statements: [statement('u', null, 7_000, { entered_by: 'import' })] });
    expect(cardDebt(imported, context('2025-06-10'), [payment('u', 1_000, '2025-06-01')])).toMatchObject({
      basis: 'statement',
      period: null,
      amount: 6_000,
      status: 'unverified',
      verified_by: 'import',
    });
  });

  describe('from the current debt the user entered', () => {
    const reading = (as_of: string, amount: number) => ({ as_of, amount, entered_by: 'user' as const });
    // Cut on the 15th; 2,345,678 kuruş read on 20 May, after May's statement,
    // with four of the plan's installments still to bill.
    const read = card({ terms: [terms(15)], statements: [may], installments: [plan(6)], balance_snapshots: [reading('2025-05-20', 2_345_678)] });
    it.each<[string, ReturnType<typeof card>, string, Parameters<typeof cardDebt>[2], object]>([
      ['without a statement', card({ terms: [terms(15)], balance_snapshots: [reading('2025-05-20', 812_055)] }), '2025-05-25', [], { amount: 812_055, status: 'exact' }],
      ['newer than the latest statement', read, '2025-05-25', [], { amount: 2_345_678 + 4_000, status: 'exact', installments_amount: 4_000 }],
      ['less what was paid after it', read, '2025-05-25', [payment('2025-05', 45_678, '2025-05-22'), payment('2025-05', 9_999, '2025-05-19')], { amount: 2_300_000 + 4_000 }],
      ['stale once a statement is cut after it', read, '2025-06-16', [], { amount: 2_345_678 + 4_000, status: 'unverified' }],
      ['still current on the day of that cut', read, '2025-06-15', [], { status: 'exact' }],
    ])('%s', (_, entry, today, payments, expected) => {
      expect(cardDebt(entry, context(today), payments)).toMatchObject({ basis: 'current_debt', included_in_totals: true, ...expected });
    });

    it('gives way to a statement cut after it, and to a settlement without an amount', () => {
      const older = card({ ...read, balance_snapshots: [reading('2025-05-10', 1)] });
      expect(cardDebt(older, context('2025-05-25'), [])).toMatchObject({ basis: 'statement', amount: 14_000 });
      expect(cardDebt(read, context('2025-05-25'), [payment('2025-05', null, '2025-05-22')])).toMatchObject({ basis: 'statement' });
    });
  });

  it('leaves a supplementary card out of the totals', () => {
    expect(cardDebt(card({ ...k, parent_card_id: 'k0' }), context('2025-06-10'), paidPart)).toMatchObject({
      basis: 'supplementary',
      amount: 0,
      status: 'exact',
      included_in_totals: false,
    });
  });
});
