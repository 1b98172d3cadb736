import { describe, expect, it } from 'vitest';
import { nextDayOnOrAfter, parseDayCell } from './day-cell';

describe('parseDayCell', () => {
  it.each([
    ['', { kind: 'empty' }],
    ['21', { kind: 'day', day: 21 }],
    ['15.', { kind: 'day', day: 15 }],
    ['0', { kind: 'invalid' }],
    ['32', { kind: 'invalid' }],
    ['+10', { kind: 'offset', days: 10 }],
    ['+ 10', { kind: 'offset', days: 10 }],
    ['10 gün sonra', { kind: 'offset', days: 10 }],
    ['Kesimden 10 gün sonra', { kind: 'offset', days: 10 }],
    ['21.11.2026', { kind: 'date', date: '2026-11-21' }],
    ['15 Aralık 2026', { kind: 'date', date: '2026-12-15' }],
    // A spreadsheet's date serial number.
    ['46342', { kind: 'invalid' }],
    ['ayın 5i', { kind: 'invalid' }],
  ])('%j', (text, cell) => expect(parseDayCell(text)).toEqual(cell));
});

describe('nextDayOnOrAfter', () => {
  it.each([
    ['2026-11-10', 15, '2026-11-15'],
    ['2026-11-15', 15, '2026-11-15'],
    ['2026-11-16', 15, '2026-12-15'],
    ['2026-11-20', 31, '2026-11-30'],
    ['2026-12-20', 10, '2027-01-10'],
    ['2027-01-31', 30, '2027-02-28'],
  ])('%s, day %i', (date, day, next) => expect(nextDayOnOrAfter(date, day)).toBe(next));
});
