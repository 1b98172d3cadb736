// Scheduled obligations: installment plans, recurring bills, cheques and
// notes. Each occurrence keeps its original date as part of its key, so a
// payment still finds it when a holiday moves the due date; the month it
// belongs to is that of the moved date.

import type { CustomHoliday } from './business-days';
import { nextBusinessDay } from './business-days';
import type { AppContext } from './context';
import type { IsoDate, IsoMonth } from './dates';
import { daysBetween, monthOf, parseIsoDate, parseIsoMonth } from './dates';
import type { ItemRef } from './item-ref';
import type { Money } from './money';
import { checkMoney } from './money';
import type { Obligation } from './portfolio';
import { MAX_OPEN_SCHEDULE, scheduleDate } from './schedule';
import type { AmountStatus } from './status';

export interface Occurrence {
  obligation_id: string;
  number: number; // from 1; 0 for the placeholder of a bill without a first date
  original_date: IsoDate | null;
  due_date: IsoDate | null;
  month: IsoMonth;
  key: ItemRef | null;
  amount: Money | null;
  status: Extract<AmountStatus, 'exact' | 'unknown'>;
  variable?: true;
}

export type OccurrenceContext = Pick<AppContext, 'rules'> & { custom_holidays?: readonly CustomHoliday[] };

/** A date past every occurrence there will ever be. */
export const END_OF_TIME: IsoDate = '9999-12-31';

// A cheque or a note without a count is a single payment.
export function occurrenceCount(obligation: Pick<Obligation, 'kind' | 'count'>): number | null {
  const count = obligation.count;
  if (count !== null && count !== undefined) {
    if (!Number.isSafeInteger(count) || count < 0) throw new RangeError(`geçersiz kalem sayısı: ${String(count)}`);
    return count;
  }
  return obligation.kind === 'cheque' || obligation.kind === 'note' ? 1 : null;
}

function keyOf(obligation: Obligation, number: number, original_date: IsoDate): ItemRef {
  return obligation.kind === 'recurring'
    ? { kind: 'recurring', obligation_id: obligation.id, original_date }
    : { kind: 'installment', obligation_id: obligation.id, number };
}

// What makes an obligation's occurrences: the original date of the k-th
// (from 0), its occurrence, and how many there can be.
interface Schedule {
  limit: number;
  // The last original date an occurrence may have: the end date or `until`.
  last: IsoDate;
  original(k: number): IsoDate;
  occurrence(k: number, original: IsoDate): Occurrence;
}

// The amount every occurrence carries, and whether it is a variable bill's.
function occurrenceAmount(obligation: Obligation): Pick<Occurrence, 'amount' | 'status' | 'variable'> {
  const amount = obligation.amount ?? null;
  const variable = obligation.kind === 'recurring' && obligation.variable_amount === true ? { variable: true as const } : {};
  return { amount, status: amount === null ? 'unknown' : 'exact', ...variable };
}

function scheduleOf(obligation: Obligation, first: IsoDate, until: IsoDate, context: OccurrenceContext, customHolidays?: readonly CustomHoliday[]): Schedule {
  const values = occurrenceAmount(obligation);
  const holidays = customHolidays ?? context.custom_holidays ?? [];
  const end = obligation.end_date ?? null;
  return {
    limit: occurrenceCount(obligation) ?? MAX_OPEN_SCHEDULE,
    last: end !== null && end < until ? end : until,
    original: (k) => scheduleDate(first, obligation.frequency, k),
    occurrence(k, original) {
      const due = nextBusinessDay(original, context.rules, holidays);
      return {
        obligation_id: obligation.id,
        number: k + 1,
        original_date: original,
        due_date: due,
        month: monthOf(due),
        key: keyOf(obligation, k + 1, original),
        ...values,
      };
    },
  };
}

// Checks what every occurrence carries; null for a bill without a first
// date, which has no schedule.
function checkedFirst(obligation: Obligation, until: IsoDate): IsoDate | null {
  const amount = obligation.amount ?? null;
  if (amount !== null) checkMoney(amount, 'amount');
  parseIsoDate(until);
  const first = obligation.first_date ?? null;
  if (first === null && (obligation.kind !== 'recurring' || (obligation.frequency ?? 'monthly') !== 'monthly')) {
    throw new RangeError(`ilk vade yalnız aylık düzenli ödemede boş olabilir: ${obligation.id}`);
  }
  return first;
}

// The occurrences whose original date is on or before `until` (and the end
// date), at most the count or 1200. A monthly bill without a first date has
// none, or a dateless placeholder when a month is asked.
export function obligationOccurrences(
  obligation: Obligation,
  until: IsoDate,
  context: OccurrenceContext,
  customHolidays?: readonly CustomHoliday[],
  month?: IsoMonth,
): Occurrence[] {
  const first = checkedFirst(obligation, until);
  if (first === null) {
    if (month === undefined) return [];
    return [{ obligation_id: obligation.id, number: 0, original_date: null, due_date: null, month, key: null, ...occurrenceAmount(obligation) }];
  }
  const schedule = scheduleOf(obligation, first, until, context, customHolidays);
  const occurrences: Occurrence[] = [];
  for (let k = 0; k < schedule.limit; k++) {
    const original = schedule.original(k);
    if (original > schedule.last) break;
    occurrences.push(schedule.occurrence(k, original));
  }
  return occurrences;
}

// The number of the schedule's dates before the first day of `month`: the
// dates grow with the number, a fixed step at a time.
function datesBefore(first: IsoDate, frequency: Obligation['frequency'], month: IsoMonth): number {
  const start = `${month}-01`;
  if (first >= start) return 0;
  const from = parseIsoMonth(monthOf(first));
  const to = parseIsoMonth(month);
  const months = (to.y - from.y) * 12 + (to.m - from.m);
  switch (frequency ?? 'monthly') {
    case 'weekly':
      return Math.ceil(daysBetween(first, start) / 7);
    case 'monthly':
      return months;
    case 'quarterly':
      return Math.ceil(months / 3);
    case 'yearly':
      return Math.ceil(months / 12);
    default:
      // An unknown frequency fails as the schedule does.
      return 0;
  }
}

/**
 * The occurrences of `obligationOccurrences` that fall due in `from` or a
 * later month, in the same order. The schedule is entered at `from` rather
 * than walked from its first date, so a bill of many years costs the months
 * asked for; a bill without a first date has none.
 */
export function obligationOccurrencesFrom(
  obligation: Obligation,
  from: IsoMonth,
  until: IsoDate,
  context: OccurrenceContext,
  customHolidays?: readonly CustomHoliday[],
): Occurrence[] {
  const first = checkedFirst(obligation, until);
  if (first === null) return [];
  const schedule = scheduleOf(obligation, first, until, context, customHolidays);
  const entry = Math.min(datesBefore(first, obligation.frequency, from), schedule.limit);
  // Dates before `from` moved into it by closed days: a due date never comes
  // before the due date of an earlier original date.
  const moved: Occurrence[] = [];
  for (let k = entry - 1; k >= 0; k--) {
    const original = schedule.original(k);
    if (original > schedule.last) continue;
    const occurrence = schedule.occurrence(k, original);
    if (occurrence.month < from) break;
    moved.push(occurrence);
  }
  const occurrences = moved.reverse();
  for (let k = entry; k < schedule.limit; k++) {
    const original = schedule.original(k);
    if (original > schedule.last) break;
    occurrences.push(schedule.occurrence(k, original));
  }
  return occurrences;
}
