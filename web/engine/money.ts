// Integer money. An amount is a whole count of minor units (kuruş for lira,
// cents for dollars and euros, milligrams for gram gold) kept inside the
// safe-integer range, so every figure survives a JSON round trip unchanged.
// Products and quotients go through bigint and are rounded exactly once.

import { MoneyError } from './errors';

export type Money = number;

// Rates and shares as whole basis points: 10000 = 100 %.
export type BasisPoints = number;

export type Unit = 'TRY' | 'USD' | 'EUR' | 'XAU_G';
export type ForeignUnit = Exclude<Unit, 'TRY'>;

export interface UnitInfo {
  minor: number; // minor units per whole unit
  symbol: string | null; // prefix symbol; gold has none
  code: string; // suffix code
}

const unitTable = new Map<string, UnitInfo>([
  ['TRY', { minor: 100, symbol: '₺', code: 'TL' }],
  ['USD', { minor: 100, symbol: '$', code: 'USD' }],
  ['EUR', { minor: 100, symbol: '€', code: 'EUR' }],
  ['XAU_G', { minor: 1000, symbol: null, code: 'gr' }],
]);

export function unitInfo(unit: Unit): UnitInfo {
  const info = unitTable.get(unit);
  if (!info) throw new RangeError(`geçersiz birim: ${String(unit)}`);
  return info;
}

export function minorUnitsOf(unit: Unit): number {
  return unitInfo(unit).minor;
}

const MAX_SAFE = BigInt(Number.MAX_SAFE_INTEGER);

export function checkIntegerMoney(value: unknown, field = 'amount'): Money {
  if (typeof value !== 'number' || !Number.isInteger(value)) {
    throw new MoneyError('non_integer_money', `${field} tam sayı değil: ${String(value)}`);
  }
  if (!Number.isSafeInteger(value)) {
    throw new MoneyError('unsafe_integer', `${field} güvenli aralık dışında`);
  }
  return value;
}

export function checkMoney(value: unknown, field = 'amount'): Money {
  const amount = checkIntegerMoney(value, field);
  if (amount < 0) throw new MoneyError('negative_amount', `${field} negatif olamaz`);
  return amount;
}

// Quotient rounded half away from zero: 5/2 → 3, −5/2 → −3, −3/2 → −2.
export function divRound(numerator: bigint, denominator: bigint): bigint {
  if (denominator <= 0n) throw new RangeError('payda pozitif olmalı');
  const negative = numerator < 0n;
  const magnitude = negative ? -numerator : numerator;
  const q = (2n * magnitude + denominator) / (2n * denominator);
  return negative ? -q : q;
}

export function toSafeNumber(value: bigint): Money {
  if (value > MAX_SAFE || value < -MAX_SAFE) throw new MoneyError('unsafe_integer');
  return Number(value);
}

function toBig(value: number | bigint): bigint {
  return typeof value === 'bigint' ? value : BigInt(checkIntegerMoney(value));
}

// a·b/c rounded once; the product never passes through a float.
export function mulDivRound(a: number | bigint, b: number | bigint, c: number | bigint): Money {
  return toSafeNumber(divRound(toBig(a) * toBig(b), toBig(c)));
}

// A running sum of Money, kept as a plain number while it stays in the safe
// range (where adding safe integers is exact) and as a big integer past it.
export type ExactSum = number | bigint;

export function addExact(sum: ExactSum, amount: ExactSum): ExactSum {
  if (typeof sum === 'number' && typeof amount === 'number') {
    const next = sum + amount;
    if (Number.isSafeInteger(next)) return next;
  }
  return BigInt(sum) + BigInt(amount);
}

export function exactSumToMoney(sum: ExactSum): Money {
  return typeof sum === 'number' ? sum : toSafeNumber(sum);
}

export function sumMoney(amounts: readonly unknown[]): Money {
  let sum = 0n;
  for (const amount of amounts) sum += BigInt(checkIntegerMoney(amount));
  return toSafeNumber(sum);
}
