// Monthly contract rates over time. A row with `valid_from` null is the rate
// the account started with; dated rows take over from their day on.

import type { IsoDate } from './dates';
import { daysBetween, parseIsoDate } from './dates';
import type { BasisPoints } from './money';

export interface DatedRate {
  rate_monthly_bp: BasisPoints;
  valid_from: IsoDate | null;
}

export interface RateSegment {
  from: IsoDate;
  to: IsoDate; // excluded
  days: number;
  rate_monthly_bp: BasisPoints | null;
}

// The dated row with the greatest valid_from on or before the date (the last
// of equal dates), else the last undated row, else none.
export function rateOnDate<T extends DatedRate>(rows: readonly T[], date: IsoDate): T | undefined {
  let dated: T | undefined;
  let undated: T | undefined;
  for (const row of rows) {
    if (row.valid_from === null || row.valid_from === undefined) undated = row;
    else if (row.valid_from <= date && (dated === undefined || row.valid_from >= (dated.valid_from as IsoDate))) dated = row;
  }
  return dated ?? undated;
}

/** A monthly rate in basis points: a whole number, zero or more. */
export function checkMonthlyRate(rateMonthlyBp: number): void {
  if (!Number.isSafeInteger(rateMonthlyBp) || rateMonthlyBp < 0) {
    throw new RangeError(`geçersiz oran: ${String(rateMonthlyBp)}`);
  }
}

export function checkRateRow(row: DatedRate): void {
  checkMonthlyRate(row.rate_monthly_bp);
  if (row.valid_from !== null && row.valid_from !== undefined) parseIsoDate(row.valid_from);
}

// [from, to) cut at every rate change strictly inside it; each piece carries
// the rate in force on its first day.
export function rateSegments(rows: readonly DatedRate[], from: IsoDate, to: IsoDate): RateSegment[] {
  rows.forEach(checkRateRow);
  const cuts = [
    ...new Set(
      rows
        .map((row) => row.valid_from)
        .filter((day): day is IsoDate => typeof day === 'string' && day > from && day < to),
    ),
  ].sort();
  const bounds = [from, ...cuts, to];
  const segments: RateSegment[] = [];
  for (let i = 0; i + 1 < bounds.length; i++) {
    const start = bounds[i]!;
    const end = bounds[i + 1]!;
    segments.push({
      from: start,
      to: end,
      days: daysBetween(start, end),
      rate_monthly_bp: rateOnDate(rows, start)?.rate_monthly_bp ?? null,
    });
  }
  return segments;
}
