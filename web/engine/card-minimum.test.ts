import { describe, expect, it } from 'vitest';
import { computedMinimum, minimumOptions, statementMinimum, type MinimumOptions, type MinimumResult } from './card-minimum';
import { MoneyError } from './errors';
import { card, statement } from './test-cards';
import { trRules } from './tr-rules';

const rule = (amount: number, rate_bp: number): MinimumResult => ({ amount, status: 'estimated', rate_bp, source: 'rule' });
const unknown: MinimumResult = { amount: null, status: 'unknown', rate_bp: null, source: 'none' };

describe('computed minimum', () => {
  it.each<[string, number, number | null, string, Partial<MinimumOptions>, MinimumResult]>([
    ['at the limit threshold', 1_000_000, 5_000_000, '2025-01-15', {}, rule(200_000, 2000)],
    ['one kuruş above it', 1_000_000, 5_000_001, '2025-01-15', {}, rule(400_000, 4000)],
    ['the first rule, one share for all', 1_000_000, 90_000_000, '2020-03-30', {}, rule(200_000, 2000)],
    ['before any rule', 1_000_000, 5_000_000, '2020-03-29', {}, unknown],
    ['the 2022 threshold, at it', 1_000_000, 2_500_000, '2022-06-09', {}, rule(200_000, 2000)],
    ['the 2022 threshold, above it', 1_000_000, 2_500_001, '2024-09-25', {}, rule(400_000, 4000)],
    ['the day before the 2026 rule', 1_000_000, 10_000_000, '2026-09-30', {}, rule(400_000, 4000)],
    ['the day of the 2026 rule', 1_000_000, 10_000_000, '2026-10-01', {}, rule(200_000, 2000)],
    ['rounded half away from zero', 333, 100, '2025-01-15', {}, rule(67, 2000)],
    ['a zero statement', 0, 100, '2025-01-15', {}, rule(0, 2000)],
    ['a commercial card', 1_000_000, 5_000_000, '2025-01-15', { tax_profile: 'commercial' }, unknown],
    ['no limit', 1_000_000, null, '2025-01-15', {}, unknown],
    ['the card rate, whatever the limit', 1_000_000, null, '2020-01-01', { min_payment_bp: 2500 }, {
      amount: 250_000,
      status: 'estimated',
      rate_bp: 2500,
      source: 'card_rate',
    }],
    ['the card rate on a commercial card', 1_000, 5, '2025-01-15', { min_payment_bp: 10000, tax_profile: 'commercial' }, {
      amount: 1_000,
      status: 'estimated',
      rate_bp: 10000,
      source: 'card_rate',
    }],
  ])('%s', (_, amount, limit, cut, options, expected) => {
    expect(computedMinimum(amount, limit, cut, trRules, options)).toEqual(expected);
  });

  it.each<[number, number | null, string, Partial<MinimumOptions>, Error]>([
    [1, 1, '2025-01-15', { min_payment_bp: 0 }, new RangeError('asgari ödeme oranı 1-10000 bp olmalı: 0')],
    [1, 1, '2025-01-15', { min_payment_bp: 10001 }, new RangeError('asgari ödeme oranı 1-10000 bp olmalı: 10001')],
    [1, 1, '2025-01-15', { min_payment_bp: 12.5 }, new RangeError('asgari ödeme oranı 1-10000 bp olmalı: 12.5')],
    [-1, 1, '2025-01-15', {}, new MoneyError('negative_amount', 'statement_amount negatif olamaz')],
    [1, -1, '2025-01-15', {}, new MoneyError('negative_amount', 'limit negatif olamaz')],
    [1, 1, '2025-1-15', {}, new RangeError('geçersiz tarih: 2025-1-15')],
  ])('refuses %s with limit %s on %s and %j', (amount, limit, cut, options, error) => {
    expect(() => computedMinimum(amount, limit, cut, trRules, options)).toThrow(error);
  });
});

describe('statement minimum', () => {
  it('puts an entered minimum first', () => {
    const entered = statement('s', '2025-01-15', 1_000_000, { minimum_amount: 123_456 });
    expect(statementMinimum(entered, 5_000_000, '2025-01-15', trRules)).toEqual({
      amount: 123_456,
      status: 'exact',
      rate_bp: null,
      source: 'statement',
    });
    const plain = statement('s', '2025-01-15', 1_000_000);
    expect(statementMinimum(plain, 5_000_000, '2025-01-15', trRules)).toEqual(rule(200_000, 2000));
  });

  it('reads the options off the card', () => {
    expect(minimumOptions(card())).toEqual({ min_payment_bp: null });
    expect(minimumOptions(card({ min_payment_bp: 2500, tax_profile: 'commercial' }))).toEqual({
      min_payment_bp: 2500,
      tax_profile: 'commercial',
    });
  });
});
