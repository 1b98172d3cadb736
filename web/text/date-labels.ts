// Month and weekday names and the date labels the screens write dates with.
// The names themselves live in the display texts; these only arrange them.

import { addDays, daysInMonth, parseIsoDate, parseIsoMonth, weekdayOf, type IsoDate, type IsoMonth } from '../engine';
import { monthNames, otherYearSuffix, weekdayNames } from './display-texts';

/** Column heads of a Monday-first grid. */
export const WEEKDAY_SHORT_MONDAY_FIRST = ['Pzt', 'Sal', 'Çar', 'Per', 'Cum', 'Cmt', 'Paz'] as const;

/** "Kasım 2026" */
export function monthTitle(month: IsoMonth): string {
  const { y, m } = parseIsoMonth(month);
  return `${monthNames[m - 1]} ${y}`;
}

/** "7 Ocak", whatever the year. */
function dayMonth(date: IsoDate): string {
  const { m, d } = parseIsoDate(date);
  return `${d} ${monthNames[m - 1]}`;
}

/** "7 Ocak"; "7 Ocak 2027" from another year than `today`'s. */
export function dayMonthText(date: IsoDate, today: IsoDate): string {
  return dayMonth(date) + otherYearSuffix(date, today);
}

/** "14 Kasım Cumartesi"; "15 Ocak 2027 Cuma" from another year. */
export function dayMonthWeekdayText(date: IsoDate, today: IsoDate): string {
  return `${dayMonthText(date, today)} ${weekdayNames[weekdayOf(date)]}`;
}

/** The dative ending after a spoken month name: Eylül'e, Ekim'e, otherwise Kasım'a. */
export function monthDativeSuffix(date: IsoDate): string {
  const { m } = parseIsoDate(date);
  return m === 9 || m === 10 ? "'e" : "'a";
}

// The dative ending of a year read out, by its last spoken word: 2027 "yedi'ye",
// 2030 "otuz'a", 2100 "yüz'e", 2000 "bin'e".
const ONES_DATIVE = ['', "'e", "'ye", "'e", "'e", "'e", "'ya", "'ye", "'e", "'a"] as const;
const TENS_DATIVE = ['', "'a", "'ye", "'a", "'a", "'ye", "'a", "'e", "'e", "'a"] as const;

export function yearDativeSuffix(year: number): string {
  if (year % 10 !== 0) return ONES_DATIVE[year % 10]!;
  if (Math.floor(year / 10) % 10 !== 0) return TENS_DATIVE[Math.floor(year / 10) % 10]!;
  return "'e";
}

/** "15 Kasım Pazar · vade 16 Kasım'a kaydı"; "31 Aralık Perşembe · vade 4 Ocak 2027'ye kaydı" */
export function shiftedDueText(from: IsoDate, to: IsoDate, today: IsoDate): string {
  const year = otherYearSuffix(to, today);
  // The ending follows the last word said: the year's number when it is written.
  const dative = year ? yearDativeSuffix(parseIsoDate(to).y) : monthDativeSuffix(to);
  return `${dayMonthWeekdayText(from, today)} · vade ${dayMonth(to)}${year}${dative} kaydı`;
}

export function weekStartMonday(date: IsoDate): IsoDate {
  return addDays(date, -((weekdayOf(date) + 6) % 7));
}

export function twoWeekDays(start: IsoDate): IsoDate[] {
  return Array.from({ length: 14 }, (_, k) => addDays(start, k));
}

/** "16 – 29 Kasım 2026", "24 Kasım – 7 Aralık 2026", "24 Aralık 2026 – 6 Ocak 2027" */
export function twoWeekTitle(start: IsoDate): string {
  const end = addDays(start, 13);
  const a = parseIsoDate(start);
  const b = parseIsoDate(end);
  if (a.y !== b.y) return `${dayMonth(start)} ${a.y} – ${dayMonth(end)} ${b.y}`;
  if (a.m !== b.m) return `${dayMonth(start)} – ${dayMonth(end)} ${b.y}`;
  return `${a.d} – ${b.d} ${monthNames[b.m - 1]} ${b.y}`;
}

/** The cells of a Monday-first month grid: blanks (null) before the 1st and after the last day up to whole weeks. */
export function monthGridDays(month: IsoMonth): (IsoDate | null)[] {
  const { y, m } = parseIsoMonth(month);
  const first = `${month}-01`;
  const cells: (IsoDate | null)[] = Array.from({ length: (weekdayOf(first) + 6) % 7 }, () => null);
  const days = daysInMonth(y, m);
  for (let d = 1; d <= days; d++) cells.push(`${month}-${String(d).padStart(2, '0')}`);
  while (cells.length % 7 !== 0) cells.push(null);
  return cells;
}

/** Saturday or Sunday, for display only: business days come from the rules. */
export function isWeekendDay(date: IsoDate): boolean {
  const w = weekdayOf(date);
  return w === 0 || w === 6;
}
