// Statement, due and first-date cells: a day of the month, a number of days
// after the statement, or a date.

import { clampedDate, foldTurkishWords, parseIsoDate, type IsoDate } from '../engine';
import { parseDateText } from '../text/date-text';
import type { Cell } from '../text/money-cell';
import { cellText } from './card-numbers';

export type DayCell =
  | { kind: 'empty' }
  | { kind: 'day'; day: number }
  | { kind: 'offset'; days: number }
  | { kind: 'date'; date: IsoDate }
  | { kind: 'invalid' };

const DAY_FORM = /^(\d{1,2})\.?$/;
const PLUS_OFFSET_FORM = /^\+\s*(\d{1,2})$/;
const WORDED_OFFSET_FORM = /^(?:kesimden )?(\d{1,2}) gun sonra$/;

/** "15" and "15." a day; "+10" and "kesimden 10 gün sonra" an offset; else a date or invalid. */
export function parseDayCell(cell: Cell): DayCell {
  const text = cellText(cell);
  if (text === '') return { kind: 'empty' };
  const day = DAY_FORM.exec(text);
  if (day) {
    const n = Number(day[1]);
    return n >= 1 && n <= 31 ? { kind: 'day', day: n } : { kind: 'invalid' };
  }
  const offset = PLUS_OFFSET_FORM.exec(text) ?? WORDED_OFFSET_FORM.exec(foldTurkishWords(text));
  if (offset) return { kind: 'offset', days: Number(offset[1]) };
  const date = parseDateText(text);
  return date === null ? { kind: 'invalid' } : { kind: 'date', date };
}

/** The day (clamped to the month) in the date's month when not before the date, else in the next month. */
export function nextDayOnOrAfter(date: IsoDate, day: number): IsoDate {
  const { y, m } = parseIsoDate(date);
  const thisMonth = clampedDate(y, m, day);
  if (thisMonth >= date) return thisMonth;
  return m === 12 ? clampedDate(y + 1, 1, day) : clampedDate(y, m + 1, day);
}
