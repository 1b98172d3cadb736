import { describe, expect, it } from 'vitest';
import {
  addDays,
  addMonths,
  addMonthsToDate,
  clampedDate,
  compareText,
  dateFromDayNumber,
  dayNumber,
  daysBetween,
  daysInMonth,
  formatIsoDate,
  formatIsoMonth,
  monthOf,
  parseIsoDate,
  parseIsoMonth,
  weekdayOf,
} from './dates';

describe('parsing', () => {
  it.each([
    ['2024-02-29', { y: 2024, m: 2, d: 29 }],
    ['2000-02-29', { y: 2000, m: 2, d: 29 }],
    ['2025-12-31', { y: 2025, m: 12, d: 31 }],
  ])('reads %s', (text, parts) => {
    expect(parseIsoDate(text)).toEqual(parts);
  });

  it.each(['2025-02-29', '1900-02-29', '2025-1-05', '2025-04-31', '2025-13-01', '2025-00-10', '2025-01-00', '２０２５-01-01', ' 2025-01-01', '2025-01-01T00:00'])(
    'refuses %s',
    (text) => {
      expect(() => parseIsoDate(text)).toThrow(new RangeError(`geçersiz tarih: ${text}`));
    },
  );

  it('refuses a value that is not text', () => {
    expect(() => parseIsoDate(20250101 as unknown as string)).toThrow(new RangeError('geçersiz tarih: 20250101'));
  });

  it('reads and refuses months', () => {
    expect(parseIsoMonth('2025-12')).toEqual({ y: 2025, m: 12 });
    for (const text of ['2025-13', '2025-00', '2025-1', '2025-01-01']) {
      expect(() => parseIsoMonth(text)).toThrow(new RangeError(`geçersiz ay: ${text}`));
    }
  });

  it('pads formatted texts', () => {
    expect(formatIsoDate(987, 3, 4)).toBe('0987-03-04');
    expect(formatIsoMonth(2025, 1)).toBe('2025-01');
    expect(monthOf('2025-03-31')).toBe('2025-03');
  });
});

describe('day arithmetic', () => {
  it('agrees with the UTC calendar on every day from 1900 to 2100', () => {
    const msPerDay = 86_400_000;
    for (let day = Date.UTC(1900, 0, 1) / msPerDay; day <= Date.UTC(2100, 11, 31) / msPerDay; day++) {
      const date = new Date(day * msPerDay);
      const iso = date.toISOString().slice(0, 10);
      if (dayNumber(iso) !== day || dateFromDayNumber(day) !== iso || weekdayOf(iso) !== date.getUTCDay()) {
        throw new Error(`mismatch on ${iso}`);
      }
    }
  });

  it.each([
    ['2025-01-31', 1, '2025-02-01'],
    ['2024-12-31', 60, '2025-03-01'],
    ['2025-03-01', -1, '2025-02-28'],
    ['2024-03-01', -1, '2024-02-29'],
  ])('addDays(%s, %s) = %s', (date, n, expected) => {
    expect(addDays(date, n)).toBe(expected);
    expect(daysBetween(date, expected)).toBe(n);
  });

  it('refuses a fractional day count', () => {
    expect(() => addDays('2025-01-01', 1.5)).toThrow(RangeError);
  });

  it.each([
    [2024, 2, 29],
    [2025, 2, 28],
    [2100, 2, 28],
    [2025, 4, 30],
    [2025, 12, 31],
  ])('daysInMonth(%s, %s) = %s', (y, m, n) => {
    expect(daysInMonth(y, m)).toBe(n);
  });

  it.each([
    [2025, 2, 31, '2025-02-28'],
    [2024, 2, 31, '2024-02-29'],
    [2025, 4, 31, '2025-04-30'],
    [2025, 5, 15, '2025-05-15'],
  ])('clampedDate(%s, %s, %s) = %s', (y, m, d, expected) => {
    expect(clampedDate(y, m, d)).toBe(expected);
  });
});

describe('months', () => {
  it.each([
    ['2025-01', -1, '2024-12'],
    ['2025-01', 0, '2025-01'],
    ['2025-11', 14, '2027-01'],
    ['2025-03', -27, '2022-12'],
  ])('addMonths(%s, %s) = %s', (month, n, expected) => {
    expect(addMonths(month, n)).toBe(expected);
  });

  it.each([
    ['2024-01-31', 1, '2024-02-29'],
    ['2025-01-31', 1, '2025-02-28'],
    ['2025-03-31', -1, '2025-02-28'],
    ['2025-01-31', 2, '2025-03-31'],
    ['2025-12-15', 1, '2026-01-15'],
  ])('addMonthsToDate(%s, %s) = %s', (date, n, expected) => {
    expect(addMonthsToDate(date, n)).toBe(expected);
  });
});

describe('compareText', () => {
  it.each([
    ['2025-01-31', '2025-02-01', -1],
    ['b', 'a', 1],
    ['a', 'a', 0],
    ['Z', 'a', -1],
    ['card|k|2025-01', 'card|k|2025-01|1', -1],
  ] as const)('%s vs %s', (a, b, expected) => {
    expect(compareText(a, b)).toBe(expected);
  });
});
