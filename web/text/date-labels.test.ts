import { describe, expect, it } from 'vitest';
import {
  dayMonthText,
  dayMonthWeekdayText,
  monthDativeSuffix,
  monthGridDays,
  monthTitle,
  shiftedDueText,
  twoWeekTitle,
  weekStartMonday,
  yearDativeSuffix,
} from './date-labels';

describe('date labels', () => {
  it.each([
    ['two years', () => twoWeekTitle('2026-12-24'), '24 Aralık 2026 – 6 Ocak 2027'],
    ['two months', () => twoWeekTitle('2026-11-24'), '24 Kasım – 7 Aralık 2026'],
    ['one month', () => twoWeekTitle('2026-11-16'), '16 – 29 Kasım 2026'],
    ['September dative', () => monthDativeSuffix('2026-09-30'), "'e"],
    ['October dative', () => monthDativeSuffix('2026-10-01'), "'e"],
    ['November dative', () => monthDativeSuffix('2026-11-01'), "'a"],
    ['shifted due', () => shiftedDueText('2026-11-15', '2026-11-16', '2026-11-14'), "15 Kasım Pazar · vade 16 Kasım'a kaydı"],
    [
      'shifted into next year',
      () => shiftedDueText('2027-01-01', '2027-01-04', '2026-12-20'),
      "1 Ocak 2027 Cuma · vade 4 Ocak 2027'ye kaydı",
    ],
    ['a day of next year', () => dayMonthText('2027-01-07', '2026-12-20'), '7 Ocak 2027'],
    ['a day of this year', () => dayMonthWeekdayText('2026-12-25', '2026-12-20'), '25 Aralık Cuma'],
    ['month title', () => monthTitle('2026-11'), 'Kasım 2026'],
    ['Monday of a Saturday', () => weekStartMonday('2026-11-14'), '2026-11-09'],
    ['Monday of a Monday', () => weekStartMonday('2026-11-16'), '2026-11-16'],
  ])('%s', (_, run, expected) => {
    expect(run()).toBe(expected);
  });

  it.each([
    [2027, "'ye"],
    [2026, "'ya"],
    [2028, "'e"],
    [2029, "'a"],
    [2030, "'a"],
    [2050, "'ye"],
    [2070, "'e"],
    [2100, "'e"],
  ])('the dative after the year %i', (year, suffix) => {
    expect(yearDativeSuffix(year)).toBe(suffix);
  });

  it('lays a month out in whole Monday-first weeks', () => {
    const cells = monthGridDays('2026-11');
    expect(cells).toHaveLength(42);
    expect(cells.slice(0, 7)).toEqual([null, null, null, null, null, null, '2026-11-01']);
    expect(cells[35]).toBe('2026-11-30');
    expect(cells.slice(36)).toEqual([null, null, null, null, null, null]);
  });
});
