import { describe, expect, it } from 'vitest';
import { creditForPeriod, openCredit, overpaymentCredits, type OverpaymentCredit } from './card-credits';
import type { Payment } from './payments';
import type { Statement } from './portfolio';
import { card, payment, reversal, statement, terms } from './test-cards';

const march = statement('mar', '2025-03-15', 10_000);
const cardWith = (...statements: Statement[]) => card({ terms: [terms(15)], statements: [march, ...statements] });

const credit = (change: Partial<OverpaymentCredit>): OverpaymentCredit => ({
  statement_id: 'mar',
  period: '2025-03',
  amount: 2_000,
  last_paid_on: '2025-03-25',
  open: true,
  closed_by: null,
  offset_period: '2025-04',
  ...change,
});

describe('overpayment credits', () => {
  const paid = [payment('2025-03', 12_000, '2025-03-25')];

  it('is closed by the next statement cut after the payment', () => {
    const k = cardWith(statement('apr', '2025-04-15', 3_000));
    expect(overpaymentCredits(k, paid)).toEqual([credit({ open: false, closed_by: 'apr', offset_period: null })]);
    expect(openCredit(k, paid)).toBe(0);
    expect(creditForPeriod(k, '2025-05', paid)).toBe(0);
  });

  it('stays open without one and lowers the first cut after the payment', () => {
    const k = cardWith();
    expect(overpaymentCredits(k, paid)).toEqual([credit({})]);
    expect(openCredit(k, paid)).toBe(2_000);
    expect(creditForPeriod(k, '2025-03', paid)).toBe(0);
    expect(creditForPeriod(k, '2025-04', paid)).toBe(2_000);
    expect(creditForPeriod(k, '2025-05', paid)).toBe(0); // absorbed once only
  });

  it('moves the offset a month on for a payment made after the next cut', () => {
    const late = [payment('2025-03', 12_000, '2025-04-16')];
    expect(overpaymentCredits(cardWith(), late)).toEqual([credit({ last_paid_on: '2025-04-16', offset_period: '2025-05' })]);
  });

  it('leaves out reversed payments, copies and settlements without an amount', () => {
    const extra = payment('2025-03', 1_000, '2025-04-20');
    const withReversal: Payment[] = [...paid, extra, reversal(extra, '2025-04-21')];
    expect(overpaymentCredits(cardWith(), withReversal)).toEqual([credit({})]);
    const settled = [payment('2025-03', null, '2025-03-20'), payment('2025-03', 5_000, '2025-03-25')];
    expect(overpaymentCredits(cardWith(), settled)).toEqual([]);
    const synced = payment('2025-03', 6_000, '2025-03-25');
    expect(overpaymentCredits(cardWith(), [synced, { ...synced }])).toEqual([]); // one payment, arrived twice
  });

  it('gives an undated statement a credit without an offset period', () => {
    const undated = statement('u', null, 1_000, { entered_by: 'import' });
    const onUndated = [payment('u', 1_500, '2025-02-10')];
    const expected = credit({
      statement_id: 'u',
      period: null,
      amount: 500,
      last_paid_on: '2025-02-10',
      open: false,
      closed_by: 'mar',
      offset_period: null,
    });
    expect(overpaymentCredits(cardWith(undated), onUndated)).toEqual([expected]);
    const alone = card({ terms: [terms(15)], statements: [undated] });
    expect(overpaymentCredits(alone, onUndated)).toEqual([{ ...expected, open: true, closed_by: null }]);
    expect(openCredit(alone, onUndated)).toBe(500);
    expect(creditForPeriod(alone, '2025-04', onUndated)).toBe(0);
  });

  it('judges a month with two statements by the last of them only', () => {
    const k = cardWith(statement('mar-2', '2025-03-20', 12_000));
    // 12,000 pays the month's standing statement exactly: no credit against
    // the superseded 10,000.
    expect(overpaymentCredits(k, paid)).toEqual([]);
    const more = [payment('2025-03', 12_500, '2025-03-25')];
    expect(overpaymentCredits(k, more)).toEqual([credit({ statement_id: 'mar-2', amount: 500 })]);
  });

  it('has no offset period when no later cut is known', () => {
    const noTerms = card({ statements: [march] });
    // Cut day from the statement itself: April 15 is after the payment.
    expect(overpaymentCredits(noTerms, paid)[0]?.offset_period).toBe('2025-04');
    const paidLongAfter = [payment('2025-03', 12_000, '2027-04-01')];
    expect(overpaymentCredits(noTerms, paidLongAfter)[0]?.offset_period).toBeNull();
  });
});

describe('credit carried into later periods', () => {
  it('spreads a credit larger than the repeated amount over the following months', () => {
    const small = card({ terms: [terms(15)], statements: [statement('mar', '2025-03-15', 1_000)] });
    const overpaid = [payment('2025-03', 4_500, '2025-03-20')];
    const carried = ['2025-04', '2025-05', '2025-06', '2025-07', '2025-08'].map((p) => creditForPeriod(small, p, overpaid));
    expect(carried).toEqual([1_000, 1_000, 1_000, 500, 0]);
  });

  it('lets a month with an entered statement absorb nothing', () => {
    // April's statement was cut before the payment, so it does not close the
    // March credit, but it already shows whatever the bank netted.
    const k = cardWith(statement('apr', '2025-04-10', 500));
    const late = [payment('2025-03', 12_000, '2025-04-12')];
    expect(overpaymentCredits(k, late)).toEqual([credit({ last_paid_on: '2025-04-12' })]);
    expect(creditForPeriod(k, '2025-04', late)).toBe(0);
    expect(creditForPeriod(k, '2025-05', late)).toBe(500);
    expect(creditForPeriod(k, '2025-06', late)).toBe(500);
  });

  it('pools credits of several statements', () => {
    const k = cardWith(statement('feb', '2025-02-15', 1_000));
    const both = [payment('2025-02', 1_300, '2025-02-20'), payment('2025-03', 10_200, '2025-04-20')];
    // February's 300 is closed by March; March's 200 waits for May.
    expect(overpaymentCredits(k, both).map((c) => [c.statement_id, c.open, c.offset_period])).toEqual([
      ['feb', false, null],
      ['mar', true, '2025-05'],
    ]);
    expect(creditForPeriod(k, '2025-05', both)).toBe(200);
  });

  it('refuses a malformed period', () => {
    expect(() => creditForPeriod(cardWith(), '2025-13', [])).toThrow(new RangeError('geçersiz ay: 2025-13'));
  });
});
