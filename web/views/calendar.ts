// The calendar's month: its payment rows by day, the statement cuts of the
// cards and the public holidays.

import type { ActiveState } from '../state/shown-state';
import {
  isSupplementaryCard,
  monthOf,
  statementDateInMonth,
  termsForMonth,
  turkishCollator,
  type AppContext,
  type IsoDate,
  type IsoMonth,
  type Projection,
  type Totals,
} from '../engine';
import { cardGradient } from '../state/label-gradients';
import { isReflected, monthsBetween, type DayRow } from './day-rows';
import { keptDayGroup, monthRowsByDay } from './month-days';
import type { DayGroup } from './row-groups';
import { labelName } from './label-name';
import { selector } from './selector';
import { unarchivedPortfolio } from './shown-state-selectors';

export interface CalendarMonth {
  month: IsoMonth;
  days: Map<IsoDate, DayGroup>;
  undated: DayRow[];
  /** Rows not reflected on a card. */
  count: number;
  /** The month's load (what the projection weighs it at) when the projection marks it heavy. */
  heavy: Totals | null;
}

/** `projection` is the twelve months from next month of the same portfolio. */
export function calendarMonth(state: ActiveState, context: AppContext, month: IsoMonth, projection: Projection): CalendarMonth {
  const index = monthRowsByDay(state, context, month);
  const at = projection.months.findIndex((totals) => totals.month === month);
  let count = unreflectedCount(index.on(null));
  const days = new Map<IsoDate, DayGroup>();
  for (const day of index.keys) {
    const rows = index.on(day);
    days.set(day, keptDayGroup(day, rows));
    count += unreflectedCount(rows);
  }
  return {
    month,
    days,
    undated: [...index.on(null)],
    count,
    heavy: at >= 0 && projection.heavy.heavy_indices.includes(at) ? projection.loads[at]! : null,
  };
}

const unreflectedCount = selector('rows of a day not reflected on a card', {
  inputs: (rows: readonly DayRow[]) => [rows] as const,
  compute: ([rows]) => rows.filter((row) => !isReflected(row)).length,
});

export interface StatementCut {
  key: string;
  ref: string;
  name: string;
  last4: string | null;
  date: IsoDate;
  gradient: string;
}

/** The statement dates of the active main cards between the two dates, by their own terms. */
export function statementCuts(state: ActiveState, from: IsoDate, to: IsoDate): StatementCut[] {
  const { labels } = state;
  const cuts: StatementCut[] = [];
  for (const entry of unarchivedPortfolio(state).cards ?? []) {
    const card = entry.account;
    if (card.inactive === true || isSupplementaryCard(card)) continue;
    const label = labels.get(card.source_id);
    for (const month of monthsBetween(monthOf(from), monthOf(to))) {
      const terms = termsForMonth(card, month);
      if (!terms) continue;
      const date = statementDateInMonth(terms.statement_day, month);
      if (date < from || date > to) continue;
      cuts.push({
        key: `kesim|${card.source_id}|${month}`,
        ref: card.source_id,
        name: labelName(labels, card.source_id),
        last4: label?.last4 || null,
        date,
        gradient: cardGradient(label?.gradient),
      });
    }
  }
  return cuts.sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : turkishCollator.compare(a.name, b.name)));
}

export interface HolidayMark {
  date: IsoDate;
  name: string;
  half_day: boolean;
}

/** The rules package's public holidays from `from` through `to`. */
export function holidaysBetween(context: AppContext, from: IsoDate, to: IsoDate): Map<IsoDate, HolidayMark> {
  const marks = new Map<IsoDate, HolidayMark>();
  for (const row of [...context.rules.holidays].sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0))) {
    if (row.date >= from && row.date <= to) marks.set(row.date, { date: row.date, name: row.name, half_day: row.half_day });
  }
  return marks;
}
