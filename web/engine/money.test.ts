import { describe, expect, it } from 'vitest';
import { MoneyError } from './errors';
import { checkIntegerMoney, checkMoney, divRound, mulDivRound, sumMoney, toSafeNumber } from './money';

const MAX = Number.MAX_SAFE_INTEGER;

function moneyFailure(run: () => unknown): { code: string; message: string } {
  try {
    run();
  } catch (error) {
    expect(error).toBeInstanceOf(MoneyError);
    const { code, message, name } = error as MoneyError;
    expect(name).toBe('MoneyError');
    return { code, message };
  }
  throw new Error('no failure');
}

describe('money checks', () => {
  it.each([
    [0, 'amount'],
    [MAX, 'amount'],
    [-MAX, 'amount'],
  ])('checkIntegerMoney accepts %s', (value) => {
    expect(checkIntegerMoney(value)).toBe(value);
  });

  it.each<[string, () => unknown, string, string]>([
    ['a fraction', () => checkIntegerMoney(1.5), 'non_integer_money', 'amount tam sayı değil: 1.5'],
    ['a text', () => checkIntegerMoney('12', 'limit'), 'non_integer_money', 'limit tam sayı değil: 12'],
    ['null', () => checkIntegerMoney(null), 'non_integer_money', 'amount tam sayı değil: null'],
    ['NaN', () => checkIntegerMoney(NaN), 'non_integer_money', 'amount tam sayı değil: NaN'],
    ['2^53', () => checkIntegerMoney(2 ** 53), 'unsafe_integer', 'amount güvenli aralık dışında'],
    ['−2^53', () => checkMoney(-(2 ** 53), 'due'), 'unsafe_integer', 'due güvenli aralık dışında'],
    ['a negative amount', () => checkMoney(-1, 'due'), 'negative_amount', 'due negatif olamaz'],
  ])('refuses %s', (_, run, code, message) => {
    expect(moneyFailure(run)).toEqual({ code, message });
  });

  it('checkMoney accepts zero', () => {
    expect(checkMoney(0)).toBe(0);
  });
});

describe('exact arithmetic', () => {
  it.each([
    [5n, 2n, 3n],
    [-5n, 2n, -3n],
    [-3n, 2n, -2n],
    [3n, 2n, 2n],
    [1n, 3n, 0n],
    [2n, 3n, 1n],
    [-1n, 3n, 0n],
    [0n, 7n, 0n],
    [10n ** 30n + 5n, 10n, 10n ** 29n + 1n],
  ])('divRound(%s, %s) = %s', (n, d, q) => {
    expect(divRound(n, d)).toBe(q);
  });

  it.each([0n, -2n])('divRound refuses the denominator %s', (d) => {
    expect(() => divRound(1n, d)).toThrow(new RangeError('payda pozitif olmalı'));
  });

  it('mulDivRound keeps products beyond 2^53 exact and rounds once', () => {
    expect(mulDivRound(MAX, 13000, 13000)).toBe(MAX);
    // (2^53 − 1) × 9999 / 10000 = 9,006,298,534,815,516.9009 (a float product gives …516)
    expect(mulDivRound(MAX, 9999, 10000)).toBe(9_006_298_534_815_517);
    expect(mulDivRound(-5, 1, 2)).toBe(-3);
    expect(mulDivRound(1_000_000n, 425n, 10_000n)).toBe(42_500);
  });

  it('reports results outside the safe range as unsafe_integer', () => {
    expect(moneyFailure(() => mulDivRound(MAX, 2, 1))).toEqual({ code: 'unsafe_integer', message: 'unsafe_integer' });
    expect(moneyFailure(() => toSafeNumber(-(2n ** 53n)))).toEqual({ code: 'unsafe_integer', message: 'unsafe_integer' });
    expect(toSafeNumber(-(2n ** 53n - 1n))).toBe(-MAX);
  });

  it('sums exactly, allowing negative elements', () => {
    expect(sumMoney([MAX, -MAX, 5, -7])).toBe(-2);
    expect(sumMoney([])).toBe(0);
    expect(moneyFailure(() => sumMoney([1, 0.5])).code).toBe('non_integer_money');
    expect(moneyFailure(() => sumMoney([MAX, 1])).code).toBe('unsafe_integer');
  });
});
