import { describe, expect, it } from 'vitest';
import { annuityInstallment, deviatesOverOnePercent, earlyClose, effectiveRate, interestOnAmount } from './annuity';
import { fraction } from './fraction';
import { trRules } from './tr-rules';

describe('effective rate', () => {
  it('adds KKDF and BSMV of the tax date to the contract rate', () => {
    expect(effectiveRate(250, 'individual', '2026-01-10', trRules)).toEqual({
      rate: { num: 3_250_000n, den: 100_000_000n },
      bp: 325,
      tax_verified: true,
    });
    expect(effectiveRate(250, 'individual', '2023-01-10', trRules).bp).toBe(312.5);
    expect(effectiveRate(250, 'commercial', '2026-01-10', trRules, 'overdraft').bp).toBe(262.5);
  });

  it.each([-1, 2.5])('refuses the rate %s', (rate) => {
    expect(() => effectiveRate(rate, 'individual', '2026-01-10', trRules)).toThrow(
      new RangeError(`rate_monthly_bp negatif olmayan tam sayı olmalı: ${rate}`),
    );
  });
});

describe('annuity installment', () => {
  it.each([
    ['no interest', 10_000_000, fraction(0n), 12, 833_333],
    ['3.25 % a month', 10_000_000, fraction(3_250_000n, 100_000_000n), 12, 1_019_672],
    ['a single installment', 500_000, fraction(3_250_000n, 100_000_000n), 1, 516_250],
    ['nothing left', 0, fraction(3_250_000n, 100_000_000n), 6, 0],
  ])('%s', (_name, principal, rate, n, installment) => {
    expect(annuityInstallment(principal, rate, n)).toBe(installment);
  });

  it('refuses a bad count or principal', () => {
    expect(() => annuityInstallment(1_000, fraction(0n), 0)).toThrow(new RangeError('taksit sayısı pozitif olmalı: 0'));
    expect(() => annuityInstallment(-1, fraction(0n), 3)).toThrow('principal negatif olamaz');
  });

  it('rounds interest on an amount once', () => {
    expect(interestOnAmount(1_000_001, fraction(3_250_000n, 100_000_000n))).toBe(32_500);
    expect(interestOnAmount(1_000_016, fraction(3_250_000n, 100_000_000n))).toBe(32_501);
  });
});

describe('deviation and early closing', () => {
  it.each([
    [101, 100, false],
    [102, 100, true],
    [99, 100, false],
    [98, 100, true],
  ])('entered %s against computed %s deviates: %s', (entered, computed, deviates) => {
    expect(deviatesOverOnePercent(entered, computed)).toBe(deviates);
  });

  it('adds the fee to the remaining principal', () => {
    expect(earlyClose(1_000_001, 150)).toEqual({ amount: 1_015_001, status: 'estimated' });
    expect(earlyClose(0, 200)).toEqual({ amount: 0, status: 'estimated' });
    expect(earlyClose(null, 200)).toEqual({ amount: null, status: 'unknown' });
    expect(() => earlyClose(1_000, -1)).toThrow(new RangeError('early_close_fee_bp negatif olmayan tam sayı olmalı: -1'));
  });
});
