// Which days the banks are open. A due date that lands on a weekend day, a
// full-day public holiday or a custom holiday that closes the banks moves to
// the next business day; half-day eves are business days.

import type { IsoDate } from './dates';
import { dateFromDayNumber, dayNumber } from './dates';
import type { HolidayRow, RulesPackage } from './rules';

export interface CustomHoliday {
  date: IsoDate;
  name?: string;
  closes_banks?: boolean;
}

export type CalendarRules = Pick<RulesPackage, 'weekend' | 'holidays'>;

// The date and the 365 days after (or before) it.
const SEARCH_SPAN = 366;

// The day numbers of the full-day holidays of a rules package's table, the
// index every business-day question reads. The table is data of the
// program (replaced only by an update of the rules), never of the user:
// the index is made once per table and goes with it.
// Kept for speed only, inside this module: not to be touched from outside.
const closedDaysOfTable = new WeakMap<readonly HolidayRow[], ReadonlySet<number>>();

function closedHolidayDays(holidays: readonly HolidayRow[]): ReadonlySet<number> {
  let days = closedDaysOfTable.get(holidays);
  if (!days) {
    days = new Set(holidays.filter((row) => row.half_day !== true).map((row) => dayNumber(row.date)));
    closedDaysOfTable.set(holidays, days);
  }
  return days;
}

function isOpenDay(day: number, rules: CalendarRules, custom: readonly CustomHoliday[]): boolean {
  const weekday = (((day + 4) % 7) + 7) % 7;
  if (rules.weekend.includes(weekday)) return false;
  if (closedHolidayDays(rules.holidays).has(day)) return false;
  if (custom.length > 0) {
    const date = dateFromDayNumber(day);
    if (custom.some((holiday) => holiday.date === date && holiday.closes_banks === true)) return false;
  }
  return true;
}

export function isBusinessDay(date: IsoDate, rules: CalendarRules, custom: readonly CustomHoliday[] = []): boolean {
  return isOpenDay(dayNumber(date), rules, custom);
}

function searchBusinessDay(
  date: IsoDate,
  step: 1 | -1,
  rules: CalendarRules,
  custom: readonly CustomHoliday[],
): IsoDate {
  const start = dayNumber(date);
  for (let i = 0; i < SEARCH_SPAN; i++) {
    const day = start + step * i;
    if (isOpenDay(day, rules, custom)) return i === 0 ? date : dateFromDayNumber(day);
  }
  throw new RangeError(`iş günü bulunamadı: ${date}`);
}

export function nextBusinessDay(date: IsoDate, rules: CalendarRules, custom: readonly CustomHoliday[] = []): IsoDate {
  return searchBusinessDay(date, 1, rules, custom);
}

// Custom holidays are not consulted here: the lookback serves exchange-rate
// freshness, which follows the market calendar rather than the user's own.
export function previousBusinessDay(date: IsoDate, rules: CalendarRules): IsoDate {
  return searchBusinessDay(date, -1, rules, []);
}
