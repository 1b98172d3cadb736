// Calendar dates and months as fixed-width ISO texts ("2025-03-31",
// "2025-03"), so that text order is date order and they serve as map keys.
// Day arithmetic runs on whole-day numbers of the proleptic Gregorian
// calendar, counted from 1970-01-01; no time zone ever enters.

export type IsoDate = string;
export type IsoMonth = string;

export interface YearMonthDay {
  y: number;
  m: number;
  d: number;
}

export interface YearMonth {
  y: number;
  m: number;
}


function isLeapYear(y: number): boolean {
  return (y % 4 === 0 && y % 100 !== 0) || y % 400 === 0;
}

const MONTH_LENGTHS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

export function daysInMonth(y: number, m: number): number {
  if (m === 2) return isLeapYear(y) ? 29 : 28;
  const length = Number.isInteger(m) ? MONTH_LENGTHS[m - 1] : undefined;
  if (length === undefined) throw new RangeError(`geçersiz ay: ${formatIsoMonth(y, m)}`);
  return length;
}

// The value of `count` ASCII digits from `from`, or -1 when any is not a digit.
function digitsAt(text: string, from: number, count: number): number {
  let value = 0;
  for (let i = from; i < from + count; i++) {
    const digit = text.charCodeAt(i) - 48;
    if (digit < 0 || digit > 9) return -1;
    value = value * 10 + digit;
  }
  return value;
}

// Dates and months are read by character codes rather than a pattern: every
// date computation parses its dates, many times over in a projection.
export function parseIsoDate(text: IsoDate): YearMonthDay {
  if (typeof text === 'string' && text.length === 10 && text.charCodeAt(4) === 45 && text.charCodeAt(7) === 45) {
    const y = digitsAt(text, 0, 4);
    const m = digitsAt(text, 5, 2);
    const d = digitsAt(text, 8, 2);
    if (y >= 0 && m >= 1 && m <= 12 && d >= 1 && d <= daysInMonth(y, m)) return { y, m, d };
  }
  throw new RangeError(`geçersiz tarih: ${String(text)}`);
}

export function parseIsoMonth(text: IsoMonth): YearMonth {
  if (typeof text === 'string' && text.length === 7 && text.charCodeAt(4) === 45) {
    const y = digitsAt(text, 0, 4);
    const m = digitsAt(text, 5, 2);
    if (y >= 0 && m >= 1 && m <= 12) return { y, m };
  }
  throw new RangeError(`geçersiz ay: ${String(text)}`);
}

function pad(value: number, width: number): string {
  return String(value).padStart(width, '0');
}

// No check of its own: callers that need a valid date parse the result.
export function formatIsoDate(y: number, m: number, d: number): IsoDate {
  return `${pad(y, 4)}-${pad(m, 2)}-${pad(d, 2)}`;
}

export function formatIsoMonth(y: number, m: number): IsoMonth {
  return `${pad(y, 4)}-${pad(m, 2)}`;
}

// Days from 1970-01-01 (day 0); the era arithmetic keeps every step integral.
function daysFromCivil(y: number, m: number, d: number): number {
  const yy = m <= 2 ? y - 1 : y;
  const era = Math.floor(yy / 400);
  const yoe = yy - era * 400;
  const mp = (m + 9) % 12;
  const doy = Math.floor((153 * mp + 2) / 5) + d - 1;
  const doe = yoe * 365 + Math.floor(yoe / 4) - Math.floor(yoe / 100) + doy;
  return era * 146097 + doe - 719468;
}

export function dayNumber(date: IsoDate): number {
  const { y, m, d } = parseIsoDate(date);
  return daysFromCivil(y, m, d);
}

function checkWholeDays(n: number): void {
  if (!Number.isSafeInteger(n)) throw new RangeError(`gün sayısı tam sayı olmalı: ${String(n)}`);
}

export function dateFromDayNumber(day: number): IsoDate {
  checkWholeDays(day);
  const z = day + 719468;
  const era = Math.floor(z / 146097);
  const doe = z - era * 146097;
  const yoe = Math.floor((doe - Math.floor(doe / 1460) + Math.floor(doe / 36524) - Math.floor(doe / 146096)) / 365);
  const doy = doe - (365 * yoe + Math.floor(yoe / 4) - Math.floor(yoe / 100));
  const mp = Math.floor((5 * doy + 2) / 153);
  const d = doy - Math.floor((153 * mp + 2) / 5) + 1;
  const m = mp < 10 ? mp + 3 : mp - 9;
  const y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  return formatIsoDate(y, m, d);
}

export function addDays(date: IsoDate, n: number): IsoDate {
  checkWholeDays(n);
  return dateFromDayNumber(dayNumber(date) + n);
}

export function daysBetween(a: IsoDate, b: IsoDate): number {
  return dayNumber(b) - dayNumber(a);
}

// 0 = Sunday … 6 = Saturday; day 0 (1970-01-01) was a Thursday.
export function weekdayOf(date: IsoDate): number {
  return (((dayNumber(date) + 4) % 7) + 7) % 7;
}

export function clampedDate(y: number, m: number, d: number): IsoDate {
  return formatIsoDate(y, m, Math.min(d, daysInMonth(y, m)));
}

function monthIndexShift(y: number, m: number, n: number): YearMonth {
  if (!Number.isSafeInteger(n)) throw new RangeError(`ay sayısı tam sayı olmalı: ${String(n)}`);
  const index = y * 12 + (m - 1) + n;
  return { y: Math.floor(index / 12), m: (((index % 12) + 12) % 12) + 1 };
}

export function addMonths(month: IsoMonth, n: number): IsoMonth {
  const { y, m } = parseIsoMonth(month);
  const target = monthIndexShift(y, m, n);
  return formatIsoMonth(target.y, target.m);
}

// The same day n months later, lowered to the target month's length.
export function addMonthsToDate(date: IsoDate, n: number): IsoDate {
  const { y, m, d } = parseIsoDate(date);
  const target = monthIndexShift(y, m, n);
  return clampedDate(target.y, target.m, d);
}

export function monthOf(date: IsoDate): IsoMonth {
  return date.slice(0, 7);
}

// Code-unit order; for the engine's ASCII keys (ids, dates, months, kinds)
// this is byte order.
export function compareText(a: string, b: string): -1 | 0 | 1 {
  return a < b ? -1 : a > b ? 1 : 0;
}
