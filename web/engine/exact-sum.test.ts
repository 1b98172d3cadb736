import { describe, expect, it } from 'vitest';
import { MoneyError } from './errors';
import { addExact, exactSumToMoney, type ExactSum } from './money';

const MAX = Number.MAX_SAFE_INTEGER;

describe('a running sum of money stays exact past the safe range', () => {
  const cases: [string, number[], number | MoneyError][] = [
    ['within the range', [1_000, 2_500, -500], 3_000],
    ['past the top and back', [MAX, 1, -2], MAX - 1],
    ['past the bottom and back', [-MAX, -3, 4], -MAX + 1],
    ['every step past the top', [MAX, MAX, -MAX, -MAX + 7], 7],
    ['ending past the top', [MAX, MAX], new MoneyError('unsafe_integer')],
  ];

  it.each(cases)('%s', (_, amounts, expected) => {
    const sum = amounts.reduce<ExactSum>((held, amount) => addExact(held, amount), 0);
    if (expected instanceof MoneyError) expect(() => exactSumToMoney(sum)).toThrow(expected);
    else expect(exactSumToMoney(sum)).toBe(expected);
  });
});
