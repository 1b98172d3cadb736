// Loan arithmetic in exact integers: the taxed monthly rate as a fraction,
// the level installment that pays a balance off, and the cost of closing
// early. Each figure is rounded once, half away from zero.

import type { IsoDate } from './dates';
import type { Fraction } from './fraction';
import type { AmountStatus } from './status';
import type { BasisPoints, Money } from './money';
import { checkIntegerMoney, checkMoney, divRound, toSafeNumber } from './money';
import type { RulesPackage, TaxProduct, TaxProfile } from './rules';
import { taxMultiplier } from './rules';

export const EFFECTIVE_RATE_DENOMINATOR = 100_000_000n; // bp of the rate × bp of the tax multiplier

export interface EffectiveRate {
  rate: Fraction; // not reduced: rate_bp × multiplier_bp / 10^8
  bp: number; // the same in basis points, possibly fractional
  tax_verified: boolean;
}

export function checkBasisPoints(value: unknown, field: string): BasisPoints {
  if (typeof value !== 'number' || !Number.isSafeInteger(value) || value < 0) {
    throw new RangeError(`${field} negatif olmayan tam sayı olmalı: ${String(value)}`);
  }
  return value;
}

// The monthly rate the borrower really pays: the contract rate with KKDF and
// BSMV on top.
export function effectiveRate(
  rate_monthly_bp: BasisPoints,
  profile: TaxProfile,
  date: IsoDate,
  rules: Pick<RulesPackage, 'interest_tax'>,
  product: TaxProduct = 'loan',
): EffectiveRate {
  checkBasisPoints(rate_monthly_bp, 'rate_monthly_bp');
  const tax = taxMultiplier(rules, profile, date, product);
  const num = BigInt(rate_monthly_bp) * BigInt(tax.multiplier_bp);
  return {
    rate: { num, den: EFFECTIVE_RATE_DENOMINATOR },
    bp: (rate_monthly_bp * tax.multiplier_bp) / 10_000,
    tax_verified: tax.verified,
  };
}

// P·r·(1+r)^n / ((1+r)^n − 1), with r = num/den, as one exact quotient:
// P·num·(den+num)^n / (den·((den+num)^n − den^n)).
export function annuityInstallment(principal: Money, rate: Fraction, n: number): Money {
  checkMoney(principal, 'principal');
  if (!Number.isSafeInteger(n) || n < 1) throw new RangeError(`taksit sayısı pozitif olmalı: ${String(n)}`);
  const p = BigInt(principal);
  if (rate.num === 0n) return toSafeNumber(divRound(p, BigInt(n)));
  const grown = (rate.den + rate.num) ** BigInt(n);
  const base = rate.den ** BigInt(n);
  return toSafeNumber(divRound(p * rate.num * grown, rate.den * (grown - base)));
}

export function interestOnAmount(amount: Money, rate: Fraction): Money {
  return toSafeNumber(divRound(BigInt(checkIntegerMoney(amount)) * rate.num, rate.den));
}

// More than 1 % apart, measured against the computed figure.
export function deviatesOverOnePercent(entered: Money, computed: Money): boolean {
  const difference = BigInt(entered) - BigInt(computed);
  return (difference < 0n ? -difference : difference) * 100n > BigInt(computed);
}

export interface EarlyClose {
  amount: Money | null;
  status: Extract<AmountStatus, 'estimated' | 'unknown'>;
}

// The remaining principal plus the bank's early-closing fee on it.
export function earlyClose(remaining: Money | null, fee_bp: BasisPoints): EarlyClose {
  checkBasisPoints(fee_bp, 'early_close_fee_bp');
  if (remaining === null) return { amount: null, status: 'unknown' };
  const amount = BigInt(checkMoney(remaining, 'remaining'));
  return { amount: toSafeNumber(amount + divRound(amount * BigInt(fee_bp), 10_000n)), status: 'estimated' };
}
