import { describe, expect, it } from 'vitest';
import { itemIdOf } from './item-id';
import { loanSchedule, loanState, paidCountFromPayments, withPaidCount } from './loans';
import type { Payment } from './payments';
import type { Loan } from './portfolio';
import { trRules } from './tr-rules';

// Ten million kuruş over 12 months at 2.5 % (3.25 % with the loan taxes):
// the annuity is 1,019,672. Due dates: 2026-01-15, -02-16, -03-16, -04-15, -05-15 …
const loan: Loan = {
  id: 'kredi',
  principal: 10_000_000,
  installment_amount: null,
  count: 12,
  first_date: '2026-01-15',
  drawn_on: '2026-01-05',
  rates: [{ rate_monthly_bp: 250, valid_from: '2026-01-05', installment_amount: null }],
  balance_snapshots: [],
  early_close_fee_bp: 200,
  paid_count: 0,
};
const context = { today: '2026-06-01', rules: trRules };
const bankSays = (as_of: string, amount: number) => [{ as_of, amount, entered_by: 'bank' as const }];

describe('loan installments', () => {
  it('computes the annuity when no installment is entered', () => {
    const state = loanSchedule(loan, context);
    expect(state.current).toEqual({ amount: 1_019_672, status: 'estimated' });
    expect(state.items).toHaveLength(12);
    expect(state.items[1]).toEqual({
      id: 'installment|kredi|2',
      number: 2,
      original_date: '2026-02-15',
      due_date: '2026-02-16',
      amount: 1_019_672,
      status: 'estimated',
    });
    expect(state.rows[0]).toEqual({ number: 1, opening: 10_000_000, interest: 325_000, principal: 694_672, closing: 9_305_328, from_bank: false });
    expect(state.rows[11]).toEqual({ number: 12, opening: 987_574, interest: 32_096, principal: 987_574, closing: 0, from_bank: false });
    expect(state.tax_date_assumed).toBe(false);
  });

  it('divides evenly at a zero rate and knows nothing without any rate', () => {
    const zero = loanSchedule({ ...loan, rates: [{ ...loan.rates[0]!, rate_monthly_bp: 0 }] }, context);
    expect(zero.current).toEqual({ amount: 833_333, status: 'estimated' });
    const bare = loanSchedule({ ...loan, rates: [] }, context);
    expect(bare.current).toEqual({ amount: null, status: 'unknown' });
    expect(bare.rows).toEqual([]);
    expect(bare.remaining_principal).toEqual({ amount: null, status: 'unknown', source: null });
    expect(bare).toMatchObject({ unknown_count: 1, total_complete: false, early_close: { amount: null, status: 'unknown' } });
  });

  it('takes the installment entered, and flags one more than 1 % off', () => {
    const near = loanSchedule({ ...loan, installment_amount: 1_025_000 }, context);
    expect(near.current).toEqual({ amount: 1_025_000, status: 'exact' });
    expect(near.deviation_flag).toBe(false);
    const far = loanSchedule({ ...loan, installment_amount: 1_045_000, paid_count: 2 }, context);
    expect(far.segments[0]).toMatchObject({ installment: 1_045_000, computed_installment: 1_019_672, deviation: true });
    expect(far).toMatchObject({ deviation_flag: true, ask_bank_remaining: true });
  });

  it('puts a rate change on the first installment scheduled after it', () => {
    const changed = loanSchedule(
      { ...loan, rates: [...loan.rates, { rate_monthly_bp: 300, valid_from: '2026-05-01', installment_amount: null }] },
      context,
    );
    expect(changed.segments.map((segment) => [segment.from_number, segment.installment])).toEqual([
      [1, 1_019_672],
      [5, 1_047_667],
    ]);
    expect(changed.rows[4]?.opening).toBe(7_082_892);
    expect(changed.items.map((item) => item.amount).slice(3, 5)).toEqual([1_019_672, 1_047_667]);
  });

  it('uses the tax of the first date when the drawing day is unknown', () => {
    const old = { ...loan, drawn_on: null, first_date: '2023-02-01' };
    expect(loanSchedule(old, context)).toMatchObject({ tax_date_assumed: true, segments: [{ effective: { bp: 312.5 } }] });
  });
});

describe('remaining principal', () => {
  it.each<[string, Partial<Loan>, object]>([
    ['estimated from the schedule', { paid_count: 3 }, { amount: 7_847_520, status: 'estimated', source: 'computed' }],
    ['the bank figure at the paid count', { paid_count: 3, balance_snapshots: bankSays('2026-04-01', 7_500_000) }, { amount: 7_500_000, status: 'exact', source: 'bank' }],
    [
      'the bank figure carried forward by the annuity',
      { paid_count: 5, balance_snapshots: bankSays('2026-04-01', 7_500_000) },
      { amount: 5_922_939, status: 'estimated', source: 'bank' },
    ],
    [
      'the bank figure carried forward by the entered installment',
      { paid_count: 5, installment_amount: 1_000_000, balance_snapshots: bankSays('2026-04-01', 7_500_000) },
      { amount: 5_962_922, status: 'estimated', source: 'bank' },
    ],
    ['closed when all are paid', { paid_count: 12 }, { amount: 0, status: 'exact', source: 'closed' }],
  ])('%s', (_name, change, remaining) => {
    expect(loanSchedule({ ...loan, ...change }, context).remaining_principal).toEqual(remaining);
  });

  it('restarts the table from the bank figure', () => {
    const state = loanSchedule({ ...loan, paid_count: 5, balance_snapshots: bankSays('2026-04-01', 7_500_000) }, context);
    expect(state.rows[3]).toMatchObject({ number: 4, opening: 7_500_000, from_bank: true });
    expect(state.computed_remaining).toBe(loanSchedule({ ...loan, paid_count: 5 }, context).computed_remaining);
    expect(state.unpaid_items.map((item) => item.number)).toEqual([6, 7, 8, 9, 10, 11, 12]);
  });

  it('closes at no cost once paid off', () => {
    expect(loanSchedule({ ...loan, paid_count: 12 }, context).early_close).toEqual({ amount: 0, status: 'estimated' });
    expect(loanSchedule({ ...loan, paid_count: 3 }, context).early_close).toEqual({ amount: 8_004_470, status: 'estimated' });
  });
});

describe('loan validation', () => {
  it.each<[string, Partial<Loan>, string]>([
    ['count', { count: 0 }, 'geçersiz count: 0'],
    ['paid count', { paid_count: 13 }, 'geçersiz paid_count: 13'],
    ['rate', { rates: [{ rate_monthly_bp: -5, valid_from: '2026-01-05', installment_amount: null }] }, 'rate_monthly_bp negatif olmayan tam sayı olmalı: -5'],
    ['weekly with interest', { frequency: 'weekly' }, 'faizli kredi yalnız aylık taksitle hesaplanır'],
    [
      'rate change without a first date',
      { first_date: null, rates: [...loan.rates, { rate_monthly_bp: 300, valid_from: '2026-05-01', installment_amount: null }] },
      'oran değişikliği için first_date gerekli',
    ],
  ])('refuses a bad %s', (_name, change, message) => {
    expect(() => loanSchedule({ ...loan, ...change }, context)).toThrow(new RangeError(message));
  });

  it('accepts any frequency without interest', () => {
    const weekly = { ...loan, frequency: 'weekly' as const, rates: [{ ...loan.rates[0]!, rate_monthly_bp: 0 }] };
    expect(loanSchedule(weekly, context).items[1]?.original_date).toBe('2026-01-22');
  });
});

describe('paid installments from payments', () => {
  let serial = 0;
  const pay = (number: number, amount: number | null): Payment => {
    serial += 1;
    return {
      id: `p${serial}`,
      target_type: 'obligation_item',
      target_id: itemIdOf({ kind: 'installment', obligation_id: 'kredi', number }),
      paid_on: '2026-03-01',
      kind: amount === null ? 'mark_paid' : 'other',
      amount,
    };
  };
  const entered = { ...loan, installment_amount: 1_019_672, paid_count: undefined };

  it('counts the leading run of settled installments', () => {
    const payments = [pay(1, 1_019_672), pay(2, null), pay(3, 500_000), pay(4, 1_019_672)];
    expect(paidCountFromPayments(entered, payments)).toBe(2);
    expect(paidCountFromPayments(entered, [...payments, pay(3, 519_672)])).toBe(4);
  });

  it('settles an installment against the one in force after a rate change', () => {
    const lowered = {
      ...entered,
      rates: [...loan.rates, { rate_monthly_bp: 200, valid_from: '2026-03-01', installment_amount: 990_000 }],
    };
    const payments = [pay(1, 1_019_672), pay(2, 1_019_672), pay(3, 990_000)];
    expect(paidCountFromPayments(lowered, payments)).toBe(3);
    expect(paidCountFromPayments(lowered, [pay(1, 1_019_672), pay(2, 990_000)])).toBe(1);
    const state = loanState(lowered, context, payments);
    expect(state.items[2]).toMatchObject({ amount: 990_000, status: 'exact' });
    expect(state.unpaid_items[0]?.number).toBe(4);
  });

  it('takes the first rate row’s installment when the loan has none', () => {
    const viaRow = { ...loan, paid_count: undefined, rates: [{ ...loan.rates[0]!, installment_amount: 1_000_000 }] };
    expect(paidCountFromPayments(viaRow, [pay(1, 1_000_000)])).toBe(1);
  });

  it('keeps a paid count already known', () => {
    expect(withPaidCount({ ...entered, paid_count: 7 }, [pay(1, 1_019_672)]).paid_count).toBe(7);
    expect(withPaidCount(entered, [pay(1, 1_019_672)]).paid_count).toBe(1);
    expect(loanState(entered, context, [pay(1, 1_019_672)]).remaining_principal.amount).toBe(9_305_328);
  });
});
