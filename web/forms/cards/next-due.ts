// The next due date of a card being entered, shown under the due rule while
// the user types: which cut it belongs to, the date the rule gives and the
// business day it moves to.

import {
  addMonths,
  calcContext,
  dueDateByRule,
  monthOf,
  periodOnDate,
  rollToBusinessDay,
  statementDateInMonth,
  weekdayOf,
  type AppContext,
  type CardAccount,
  type DueRule,
  type IsoDate,
  type IsoMonth,
  type Portfolio,
} from '../../engine';
import { dayMonthWeekdayText } from '../../text/date-labels';
import { possessiveSuffix } from '../../text/possessive-suffix';

export interface NextDuePreview {
  when: 'this' | 'next';
  statement_date: IsoDate;
  /** The date the rule gives, before it moves to a business day. */
  candidate: IsoDate;
  due: IsoDate;
  shift: 'none' | 'weekend' | 'holiday';
}

export function previewNextDue(
  portfolio: Portfolio,
  context: AppContext,
  statementDay: number,
  dueRule: DueRule,
  dueValue: number,
): NextDuePreview | null {
  const account: CardAccount = {
    source_id: 'onizleme',
    limit: null,
    terms: [{ statement_day: statementDay, due_rule: dueRule, due_value: dueValue, valid_from: null }],
    statements: [],
  };
  try {
    const cc = calcContext(portfolio, context);
    const forPeriod = (period: IsoMonth, when: NextDuePreview['when']): NextDuePreview => {
      const statement_date = statementDateInMonth(statementDay, period);
      const candidate = dueDateByRule({ due_rule: dueRule, due_value: dueValue }, { statement_date });
      const due = rollToBusinessDay(candidate, cc);
      const weekday = weekdayOf(candidate);
      const shift = due === candidate ? 'none' : weekday === 0 || weekday === 6 ? 'weekend' : 'holiday';
      return { when, statement_date, candidate, due, shift };
    };
    const period = periodOnDate(account, context.today);
    if (period === null) return null;
    const current = forPeriod(period, 'this');
    return current.due >= context.today ? current : forPeriod(addMonths(period, 1), 'next');
  } catch {
    // No business day within reach, or a rule the engine refuses: no preview.
    return null;
  }
}

const SHIFT_REASONS = { weekend: 'hafta sonu kaydırıldı', holiday: 'tatil nedeniyle kaydırıldı' } as const;

export function nextDueHint(preview: NextDuePreview, today: IsoDate): string {
  const prefix = monthOf(preview.due) === monthOf(today) ? 'Bu ay' : 'Sıradaki';
  if (preview.shift === 'none') return `${prefix}: ${dayMonthWeekdayText(preview.due, today)}`;
  return `${prefix}: ${dayMonthWeekdayText(preview.candidate, today)} → ${dayMonthWeekdayText(preview.due, today)} (${SHIFT_REASONS[preview.shift]})`;
}

/** "1'i", "6'sı", "20'si", "23'ü". */
export function dayOrdinalText(day: number): string {
  return `${day}${possessiveSuffix(day)}`;
}
