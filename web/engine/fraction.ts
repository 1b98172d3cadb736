// Exact fractions on bigint for rates and running balances. A loan balance
// carried through hundreds of installments at a taxed monthly rate must not
// drift by a kuruş, so nothing here touches a float; figures are rounded
// only where they leave the calculation.

import type { Money } from './money';
import { divRound, toSafeNumber } from './money';

export interface Fraction {
  num: bigint;
  den: bigint; // always > 0
}

function gcd(a: bigint, b: bigint): bigint {
  let x = a < 0n ? -a : a;
  let y = b < 0n ? -b : b;
  while (y !== 0n) [x, y] = [y, x % y];
  return x;
}

export function fraction(num: bigint, den: bigint = 1n): Fraction {
  if (den === 0n) throw new RangeError('payda pozitif olmalı');
  return den < 0n ? { num: -num, den: -den } : { num, den };
}

export function reduce(value: Fraction): Fraction {
  const divisor = gcd(value.num, value.den);
  return divisor <= 1n ? value : { num: value.num / divisor, den: value.den / divisor };
}

// a·(1 + r): one period of growth at rate r. Not reduced: a balance carried
// through hundreds of periods would spend far more time in the common
// divisor than it saves; pass the rate reduced to keep the terms small.
export function grow(a: Fraction, rate: Fraction): Fraction {
  return { num: a.num * (rate.den + rate.num), den: a.den * rate.den };
}

export function minusInteger(a: Fraction, n: bigint): Fraction {
  return { num: a.num - n * a.den, den: a.den };
}

export function atLeastZero(a: Fraction): Fraction {
  return a.num < 0n ? { num: 0n, den: 1n } : a;
}

// Rounded once, half away from zero.
export function roundFraction(a: Fraction): Money {
  return toSafeNumber(divRound(a.num, a.den));
}
