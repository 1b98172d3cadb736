// Scheduled obligations: installment plans, recurring bills, cheques and
// notes. Each occurrence keeps its original date as part of its key, so a
// payment still finds it when a holiday moves the due date; the month it
// belongs to is that of the moved date.

import type { CustomHoliday } from './business-days';
import { nextBusinessDay } from './business-days';
import type { AppContext } from './context';
import type { IsoDate, IsoMonth } from './dates';
import { monthOf, parseIsoDate } from './dates';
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
  const amount = obligation.amount ?? null;
  if (amount !== null) checkMoney(amount, 'amount');
  parseIsoDate(until);
  const status = amount === null ? 'unknown' : 'exact';
  const variable = obligation.kind === 'recurring' && obligation.variable_amount === true ? { variable: true as const } : {};
  const first = obligation.first_date ?? null;
  if (first === null) {
    if (obligation.kind !== 'recurring' || (obligation.frequency ?? 'monthly') !== 'monthly') {
      throw new RangeError(`ilk vade yalnız aylık düzenli ödemede boş olabilir: ${obligation.id}`);
    }
    if (month === undefined) return [];
    return [{ obligation_id: obligation.id, number: 0, original_date: null, due_date: null, month, key: null, amount, status, ...variable }];
  }
  const holidays = customHolidays ?? context.custom_holidays ?? [];
  const limit = occurrenceCount(obligation) ?? MAX_OPEN_SCHEDULE;
  const end = obligation.end_date ?? null;
  const occurrences: Occurrence[] = [];
  for (let k = 0; k < limit; k++) {
    const original = scheduleDate(first, obligation.frequency, k);
    if ((end !== null && original > end) || original > until) break;
    const due = nextBusinessDay(original, context.rules, holidays);
    occurrences.push({
      obligation_id: obligation.id,
      number: k + 1,
      original_date: original,
      due_date: due,
      month: monthOf(due),
      key: keyOf(obligation, k + 1, original),
      amount,
      status,
      ...variable,
    });
  }
  return occurrences;
}
