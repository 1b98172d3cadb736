import { describe, expect, it } from 'vitest';
import type { ChargeInput } from './overdraft';
import {
  accruedOverdraftInterest,
  overdraftBalanceOn,
  overdraftCharge,
  overdraftMonthCharge,
  overdraftMonthItem,
} from './overdraft';
import { defaultOverdraftTerms } from './overdraft-terms';
import type { OverdraftAccount, OverdraftCharge } from './portfolio';
import { trRules } from './tr-rules';

// 1,000,000 kuruş drawn at 4.25 % a month; with KKDF and BSMV the tax
// multiplier of an individual overdraft is 13,000 bp.
const input: ChargeInput = {
  tax_profile: 'individual',
  charge_date: '2026-04-30',
  period_start: '2026-03-31',
  balance: 1_000_000,
  balance_snapshots: [],
  rates: [{ rate_monthly_bp: 425, valid_from: null }],
};

const account: OverdraftAccount = {
  source_id: 'kmh1',
  tax_profile: 'individual',
  balance: 1_000_000,
  terms: [defaultOverdraftTerms('monthly', '2025-01-01')],
  rates: [{ rate_monthly_bp: 425, valid_from: null }],
};

const charge = (charge_date: string, change: Partial<OverdraftCharge> = {}): OverdraftCharge => ({
  charge_date,
  computed_amount: null,
  charged_amount: null,
  capitalized: true,
  paid_from: null,
  ...change,
});

const snapshot = (as_of: string, amount: number) => ({ as_of, amount, entered_by: 'bank' as const });

describe('the charge of one period', () => {
  it.each<[string, Partial<ChargeInput>, { interest: number | null; charge: number | null; basis: string; segments: number }]>([
    ['30 days on a steady balance', {}, { interest: 42_500, charge: 55_250, basis: 'balance', segments: 1 }],
    ['a larger balance from day 11', { balance_snapshots: [snapshot('2026-04-10', 1_500_000)] }, { interest: 56_667, charge: 73_667, basis: 'snapshot', segments: 2 }],
    [
      'a rate change mid-period',
      { rates: [{ rate_monthly_bp: 425, valid_from: null }, { rate_monthly_bp: 500, valid_from: '2026-04-15' }] },
      { interest: 46_250, charge: 60_125, basis: 'balance', segments: 2 },
    ],
    ['a period given only by its days', { period_start: null, days: 20 }, { interest: 28_333, charge: 36_833, basis: 'balance', segments: 1 }],
    [
      'a capitalized charge raises the balance',
      { previous_charge: charge('2026-03-31', { charged_amount: 12_000, computed_amount: 99 }) },
      { interest: 43_010, charge: 55_913, basis: 'capitalized', segments: 1 },
    ],
    [
      'a charge paid from elsewhere adds nothing',
      { previous_charge: charge('2026-03-31', { computed_amount: 12_000, paid_from: 'vadesiz' }) },
      { interest: 42_500, charge: 55_250, basis: 'balance', segments: 1 },
    ],
    [
      'a snapshot on the start day is the balance itself',
      { balance_snapshots: [snapshot('2026-03-31', 1_000_000)], previous_charge: charge('2026-03-31', { charged_amount: 12_000 }) },
      { interest: 42_500, charge: 55_250, basis: 'snapshot', segments: 1 },
    ],
    [
      'an earlier snapshot plus the unpaid charges since',
      {
        balance_snapshots: [snapshot('2026-02-15', 800_000), snapshot('2026-04-30', 5)],
        earlier_charges: [charge('2026-01-31', { charged_amount: 7_000 }), charge('2026-02-28', { charged_amount: 10_000 })],
        previous_charge: charge('2026-03-31', { computed_amount: 11_000 }),
      },
      { interest: 34_893, charge: 45_360, basis: 'capitalized', segments: 1 },
    ],
  ])('%s', (_name, change, expected) => {
    const result = overdraftCharge({ ...input, ...change }, trRules);
    expect({
      interest: result.interest,
      charge: result.charge,
      basis: result.balance_basis,
      segments: result.segments.length,
    }).toEqual(expected);
    expect(result).toMatchObject({ status: 'estimated', reason: null, included_in_totals: true, tax_multiplier_bp: 13_000 });
  });

  it('splits the period where the balance changes and reports the last balance', () => {
    const result = overdraftCharge({ ...input, balance_snapshots: [snapshot('2026-04-10', 1_500_000)] }, trRules);
    expect(result.segments).toEqual([
      { from: '2026-03-31', to: '2026-04-10', days: 10, rate_monthly_bp: 425, balance: 1_000_000 },
      { from: '2026-04-10', to: '2026-04-30', days: 20, rate_monthly_bp: 425, balance: 1_500_000 },
    ]);
    expect(result.balance_used).toBe(1_500_000);
  });

  it('leaves the charge unknown when a drawn part has no rate', () => {
    const late = [{ rate_monthly_bp: 425, valid_from: '2026-04-15' }];
    expect(overdraftCharge({ ...input, rates: late }, trRules)).toMatchObject({
      interest: null,
      computed: null,
      charge: null,
      status: 'unknown',
      reason: 'rate_missing',
      included_in_totals: false,
    });
    expect(overdraftCharge({ ...input, rates: late, balance: 0 }, trRules)).toMatchObject({ charge: 0, status: 'estimated' });
  });

  it('takes the charged amount over the computation', () => {
    const result = overdraftCharge({ ...input, charged_amount: 60_000 }, trRules);
    expect(result).toMatchObject({ computed: 55_250, charged: 60_000, charge: 60_000, status: 'exact' });
  });

  it('marks a capitalized charge of unknown amount', () => {
    const result = overdraftCharge({ ...input, previous_charge: charge('2026-03-31') }, trRules);
    expect(result).toMatchObject({ previous_charge_unknown: true, balance_basis: 'balance', charge: 55_250 });
  });

  it.each<[Partial<ChargeInput>, string]>([
    [{ days: 0 }, 'geçersiz gün sayısı: 0'],
    [{ period_start: null }, 'dönem başı ya da gün sayısı gerekli'],
    [{ period_start: '2026-04-30' }, 'dönem boş: 2026-04-30 → 2026-04-30'],
    [{ days: 29 }, 'gün sayısı (29) dönemle (30) uyuşmuyor'],
    [{ charge_date: '2026-04-31' }, 'geçersiz tarih: 2026-04-31'],
  ])('refuses the period %j', (change, message) => {
    expect(() => overdraftCharge({ ...input, ...change }, trRules)).toThrow(new RangeError(message));
  });

  it('needs a tax row even when the bank figure is known', () => {
    const noTax = { ...trRules, interest_tax: [] };
    expect(() => overdraftCharge({ ...input, charged_amount: 60_000 }, noTax)).toThrow(
      new RangeError('vergi kuralı yok: individual @ 2026-04-30'),
    );
  });

  it('raises the money errors of bad figures', () => {
    expect(() => overdraftCharge({ ...input, balance: -1 }, trRules)).toThrow('balance negatif olamaz');
    expect(() => overdraftCharge({ ...input, charged_amount: 1.5 }, trRules)).toThrow('charged_amount tam sayı değil: 1.5');
  });
});

describe('the overdraft item of a month', () => {
  const context = { today: '2026-05-10', rules: trRules };

  it('charges on the month’s charge date from the previous one', () => {
    expect(overdraftMonthItem(account, '2026-04', context)).toMatchObject({
      month: '2026-04',
      item_id: 'overdraft|kmh1|2026-04-30',
      due_date: '2026-04-30',
      amount: 55_250,
      status: 'estimated',
      included_in_totals: true,
      reason: null,
    });
  });

  it('uses the stored charges: the bank’s figure and the capitalized previous one', () => {
    const stored = {
      ...account,
      charges: [charge('2026-03-31', { charged_amount: 12_000 }), charge('2026-04-30', { charged_amount: 60_000, capitalized: false })],
    };
    expect(overdraftMonthItem(stored, '2026-04', context)).toMatchObject({ amount: 60_000, status: 'exact' });
    expect(overdraftMonthItem(stored, '2026-04', context).detail).toMatchObject({ computed: 55_913, balance_basis: 'capitalized' });
  });

  it('gives 0 in a month without a charge and nothing without terms', () => {
    const quarterly = { ...account, terms: [defaultOverdraftTerms('quarterly', '2025-01-01')] };
    expect(overdraftMonthItem(quarterly, '2026-02', context)).toEqual({
      month: '2026-02',
      item_id: null,
      due_date: null,
      amount: 0,
      status: 'exact',
      included_in_totals: true,
      reason: null,
      detail: null,
    });
    expect(overdraftMonthItem(account, '2024-12', context)).toMatchObject({
      item_id: null,
      amount: null,
      status: 'unknown',
      included_in_totals: false,
      reason: 'terms_missing',
    });
  });

  it('follows a period the bank stated', () => {
    const entry = (period: { period_start: string | null; days: number | null }) => ({
      account,
      periods: [{ charge_date: '2026-03-31', period_start: '2026-03-01', days: null }, { charge_date: '2026-04-30', ...period }],
    });
    expect(overdraftMonthCharge(entry({ period_start: '2026-04-05', days: null }), '2026-04', context)).toMatchObject({
      item_ref: 'overdraft|kmh1|2026-04-30',
      due_date: '2026-04-30',
      amount: 46_042,
      status: 'estimated',
      detail: { period_start: '2026-04-05', days: 25 },
    });
    expect(overdraftMonthCharge(entry({ period_start: null, days: 20 }), '2026-04', context).amount).toBe(36_833);
    expect(overdraftMonthCharge(entry({ period_start: null, days: null }), '2026-04', context)).toMatchObject({
      item_ref: 'overdraft|kmh1|2026-04-30',
      amount: 55_250,
    });
  });
});

describe('interest accrued since the last charge', () => {
  it.each<[string, object]>([
    ['2026-04-30', { since: '2026-05-01', charge_date: '2026-05-31', interest: 0, charge: 0, status: 'exact' }],
    ['2026-05-01', { since: '2026-05-01', charge_date: '2026-05-31', interest: 1_417, charge: 1_842, status: 'estimated' }],
  ])('on %s', (today, expected) => {
    expect(accruedOverdraftInterest(account, { today, rules: trRules })).toEqual(expected);
  });

  it('is unknown without a rate and absent without terms', () => {
    const noRate = { ...account, rates: [] };
    expect(accruedOverdraftInterest(noRate, { today: '2026-05-01', rules: trRules })).toMatchObject({ charge: null, status: 'unknown' });
    expect(accruedOverdraftInterest(account, { today: '2024-12-31', rules: trRules })).toBeNull();
  });
});

describe('the drawn balance on a day', () => {
  const tracked = {
    ...account,
    balance_snapshots: [
      { as_of: '2026-03-01', amount: 400_000, entered_by: 'bank' as const },
      { as_of: '2026-04-01', amount: 500_000, entered_by: 'user' as const },
      { as_of: '2026-04-01', amount: 450_000, entered_by: 'import' as const },
    ],
  };

  it.each([
    ['2026-02-28', { amount: 1_000_000, verified_by: 'user' }],
    ['2026-03-31', { amount: 400_000, verified_by: 'bank' }],
    ['2026-04-01', { amount: 450_000, verified_by: 'import' }],
  ])('on %s', (date, expected) => {
    expect(overdraftBalanceOn(tracked, date)).toEqual(expected);
  });
});
