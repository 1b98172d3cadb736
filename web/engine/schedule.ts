// Dates of things paid at a fixed frequency. Months are counted from the
// first date each time, so a plan that starts on the 31st pays on the last
// day of shorter months and on the 31st again after them.

import type { CustomHoliday } from './business-days';
import { nextBusinessDay } from './business-days';
import type { IsoDate } from './dates';
import { addDays, addMonthsToDate } from './dates';
import { formatItemRef } from './item-ref';
import type { Money } from './money';
import { checkMoney } from './money';
import type { Frequency } from './portfolio';
import type { RulesPackage } from './rules';
import type { AmountStatus } from './status';

// The longest schedule made for a plan without a count.
export const MAX_OPEN_SCHEDULE = 1200;

export function scheduleDate(first: IsoDate, frequency: Frequency | undefined, k: number): IsoDate {
  switch (frequency ?? 'monthly') {
    case 'weekly':
      return addDays(first, 7 * k);
    case 'monthly':
      return addMonthsToDate(first, k);
    case 'quarterly':
      return addMonthsToDate(first, 3 * k);
    case 'yearly':
      return addMonthsToDate(first, 12 * k);
    default:
      throw new RangeError(`geçersiz sıklık: ${String(frequency)}`);
  }
}

export interface ScheduleRequest {
  obligation_id: string;
  first_date: IsoDate;
  frequency?: Frequency;
  count: number | null;
  end_date?: IsoDate | null;
  amount: Money | null;
  status?: AmountStatus;
}

export interface ScheduleItem {
  id: string; // the item reference text
  number: number; // from 1
  original_date: IsoDate;
  due_date: IsoDate; // moved to the next business day
  amount: Money | null;
  status: AmountStatus;
}

export function installmentSchedule(
  request: ScheduleRequest,
  rules: Pick<RulesPackage, 'weekend' | 'holidays'>,
  customHolidays: readonly CustomHoliday[] = [],
): ScheduleItem[] {
  const { count, amount } = request;
  if (count !== null && (!Number.isSafeInteger(count) || count < 0)) {
    throw new RangeError(`geçersiz taksit sayısı: ${String(count)}`);
  }
  const endDate = request.end_date ?? null;
  if (count === null && endDate === null) throw new RangeError('count ya da end_date gerekli');
  if (amount !== null) checkMoney(amount, 'amount');
  const status: AmountStatus = amount === null ? 'unknown' : (request.status ?? 'exact');
  const items: ScheduleItem[] = [];
  const limit = count ?? MAX_OPEN_SCHEDULE;
  for (let k = 0; k < limit; k++) {
    const date = scheduleDate(request.first_date, request.frequency, k);
    if (endDate !== null && date > endDate) break;
    items.push({
      id: formatItemRef({ kind: 'installment', obligation_id: request.obligation_id, number: k + 1 }),
      number: k + 1,
      original_date: date,
      due_date: nextBusinessDay(date, rules, customHolidays),
      amount,
      status,
    });
  }
  return items;
}
