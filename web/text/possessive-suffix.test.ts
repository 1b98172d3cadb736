import { describe, expect, it } from 'vitest';
import { possessiveSuffix } from './possessive-suffix';

describe('possessiveSuffix', () => {
  it.each([
    [1, "'i"], [2, "'si"], [3, "'ü"], [4, "'ü"], [5, "'i"], [6, "'sı"], [7, "'si"], [8, "'i"], [9, "'u"],
    [10, "'u"], [20, "'si"], [21, "'i"], [26, "'sı"], [30, "'u"], [31, "'i"],
    [40, "'ı"], [50, "'si"], [60, "'ı"], [70, "'i"], [80, "'i"], [82, "'si"], [83, "'ü"], [86, "'sı"], [89, "'u"],
    [90, "'ı"], [100, "'ü"], [0, "'ı"],
  ])('%i takes %s', (n, suffix) => {
    expect(possessiveSuffix(n)).toBe(suffix);
  });

  it.each([-1, 101, 2.5, Number.NaN])('refuses %s', (n) => {
    expect(() => possessiveSuffix(n)).toThrow(RangeError);
  });
});
