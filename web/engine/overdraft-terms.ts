// When the bank charges overdraft interest. A terms row fixes the frequency,
// the day (lowered to the month's length) and, for quarterly and yearly
// charges, the month; a new row takes over from its valid_from on.

import type { IsoDate, IsoMonth } from './dates';
import { addDays, addMonths, clampedDate, monthOf, parseIsoDate, parseIsoMonth } from './dates';
import type { ChargeFrequency, OverdraftTerms } from './portfolio';
import { latestValidRow } from './rules';

// How far back and ahead a charge date is looked for: one charge of any
// frequency always falls inside it.
export const CHARGE_SEARCH_DAYS = 370;

export function defaultOverdraftTerms(frequency: ChargeFrequency, valid_from: IsoDate): OverdraftTerms {
  const anchor_month = frequency === 'quarterly' ? 3 : frequency === 'yearly' ? 12 : null;
  return { charge_frequency: frequency, charge_day: 31, anchor_month, valid_from };
}

function isMonthNumber(value: unknown): value is number {
  return Number.isInteger(value) && (value as number) >= 1 && (value as number) <= 12;
}

export function checkOverdraftTerms(terms: OverdraftTerms): void {
  const day = terms.charge_day;
  if (!Number.isInteger(day) || day < 1 || day > 31) throw new RangeError(`geçersiz tahsil günü: ${String(day)}`);
  switch (terms.charge_frequency) {
    case 'monthly':
      return;
    case 'yearly':
      if (terms.anchor_month !== null && !isMonthNumber(terms.anchor_month)) {
        throw new RangeError(`yıllık tahsilde anchor_month 1-12 olmalı: ${String(terms.anchor_month)}`);
      }
      return;
    case 'quarterly':
      if (!isMonthNumber(terms.anchor_month)) {
        throw new RangeError(`3 aylık tahsilde anchor_month 1-12 olmalı: ${String(terms.anchor_month)}`);
      }
      return;
    default:
      throw new RangeError(`geçersiz tahsil sıklığı: ${String((terms as { charge_frequency?: unknown }).charge_frequency)}`);
  }
}

export function isChargeMonth(terms: OverdraftTerms, month: IsoMonth): boolean {
  checkOverdraftTerms(terms);
  const { m } = parseIsoMonth(month);
  switch (terms.charge_frequency) {
    case 'monthly':
      return true;
    case 'yearly':
      return m === (terms.anchor_month ?? 12);
    case 'quarterly':
      return (((m - (terms.anchor_month as number)) % 3) + 3) % 3 === 0;
  }
}

export function chargeDateInMonth(terms: OverdraftTerms, month: IsoMonth): IsoDate | null {
  if (!isChargeMonth(terms, month)) return null;
  const { y, m } = parseIsoMonth(month);
  return clampedDate(y, m, terms.charge_day);
}

export function chargeDatesInWindow(terms: OverdraftTerms, from: IsoDate, to: IsoDate): IsoDate[] {
  parseIsoDate(from);
  parseIsoDate(to);
  const dates: IsoDate[] = [];
  if (from > to) return dates;
  const last = monthOf(to);
  for (let month = monthOf(from); month <= last; month = addMonths(month, 1)) {
    const date = chargeDateInMonth(terms, month);
    if (date !== null && date >= from && date <= to) dates.push(date);
  }
  return dates;
}

interface Span {
  terms: OverdraftTerms;
  from: IsoDate;
  to: IsoDate | null; // null: no later row
}

// Each row governs from its valid_from to the day before the next row's; of
// rows with the same valid_from the first listed counts.
function termSpans(rows: readonly OverdraftTerms[]): Span[] {
  const byStart = new Map<IsoDate, OverdraftTerms>();
  for (const row of rows) {
    parseIsoDate(row.valid_from);
    if (!byStart.has(row.valid_from)) byStart.set(row.valid_from, row);
  }
  const starts = [...byStart.keys()].sort();
  return starts.map((from, i) => {
    const next = starts[i + 1];
    return { terms: byStart.get(from)!, from, to: next === undefined ? null : addDays(next, -1) };
  });
}

interface SpanWindow {
  terms: OverdraftTerms;
  start: IsoDate;
  end: IsoDate; // before start when the span and the window do not meet
}

// Each span's part of the window from `from` to `to`, both included.
function spanWindows(rows: readonly OverdraftTerms[], from: IsoDate, to: IsoDate): SpanWindow[] {
  return termSpans(rows).map((span) => ({
    terms: span.terms,
    start: span.from > from ? span.from : from,
    end: span.to !== null && span.to < to ? span.to : to,
  }));
}

// Nothing is charged before the earliest valid_from.
export function chargeDatesBetween(rows: readonly OverdraftTerms[], from: IsoDate, to: IsoDate): IsoDate[] {
  const dates: IsoDate[] = [];
  for (const { terms, start, end } of spanWindows(rows, from, to)) dates.push(...chargeDatesInWindow(terms, start, end));
  return dates;
}

// The last of `chargeDatesBetween`, found from the end: each month's charge
// asks for the one before it, and listing a year of dates to keep the last
// was most of what a month's charge cost. Every row whose span meets the
// window is checked, as a listing checks it.
export function lastChargeDateBetween(rows: readonly OverdraftTerms[], from: IsoDate, to: IsoDate): IsoDate | undefined {
  const windows: SpanWindow[] = [];
  for (const part of spanWindows(rows, from, to)) {
    parseIsoDate(part.start);
    parseIsoDate(part.end);
    if (part.start > part.end) continue;
    checkOverdraftTerms(part.terms);
    windows.push(part);
  }
  for (let k = windows.length - 1; k >= 0; k--) {
    const { terms, start, end } = windows[k]!;
    const first = monthOf(start);
    for (let month = monthOf(end); month >= first; month = addMonths(month, -1)) {
      const date = chargeDateInMonth(terms, month);
      if (date !== null && date >= start && date <= end) return date;
    }
  }
  return undefined;
}

// The last charge before the date. When the terms began too recently to have
// charged yet, the row in force counts as if it had always governed, so the
// first period after a new row starts on the day that row would have charged.
export function previousChargeDate(rows: readonly OverdraftTerms[], date: IsoDate): IsoDate {
  const from = addDays(date, -CHARGE_SEARCH_DAYS);
  const to = addDays(date, -1);
  const last = lastChargeDateBetween(rows, from, to);
  if (last !== undefined) return last;
  const row = latestValidRow(rows, date);
  const own = row === undefined ? [] : chargeDatesInWindow(row, from, to);
  const ownLast = own[own.length - 1];
  if (ownLast === undefined) throw new RangeError(`${date} için geçerli tahsil düzeni yok`);
  return ownLast;
}
