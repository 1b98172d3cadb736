// The rows of a span of days: what is overdue, what falls due in the next
// days (Today and Payments), the calendar's agenda and the period summary.

import type { ActiveState } from '../state/shown-state';
import {
  addDays,
  addTally,
  emptyTally,
  monthOf,
  tallyOf,
  totalsOfTally,
  type AppContext,
  type IsoDate,
  type IsoMonth,
  type Tally,
  type Totals,
} from '../engine';
import { isReflected, monthFrom, monthRowsOf, monthsBetween, type DayRow, type RowStatus } from './day-rows';
import {
  groupTotals,
  kindGroupOf,
  kindGroups,
  rowMatchesFilter,
  rowsByDay,
  rowsTotal,
  rowTotalsItem,
  shownGroupTotals,
  type DayGroup,
  type GroupTotal,
} from './row-groups';
import { daysBetween, keptDayGroup, monthRowsByDay, rowsOnDay } from './month-days';
import { earlierOverdueOfPass, olderOverdue } from './older-overdue';
import { portfolioFigures } from './figures/portfolio-figures';
import { selector } from './selector';

/**
 * The overdue rows of the months up to two months back: a card's only of
 * that month's period or a later one, an overdraft's never; those of any
 * other item back to its first payment (older-overdue.ts), oldest first.
 */
export function overdueRows(state: ActiveState, context: AppContext): DayRow[] {
  const month = monthFrom(context.today, -2);
  return [...olderOverdue(state, context, month), ...monthRowsOf(state, context, month).filter(isOverdueIn(month))];
}

/** Whether anything is overdue today: whether the agenda from today opens with "Gecikenler". */
export function anythingOverdue(state: ActiveState, context: AppContext): boolean {
  if (overdueRows(state, context).length > 0) return true;
  const { today } = context;
  return monthsBetween(monthFrom(today, -1), monthOf(today)).some((month) => monthRowsOf(state, context, month).some((row) => row.status === 'overdue'));
}

/** Whether a row of `month` is overdue and, for a card, of that month's period or a later one. */
export function isOverdueIn(month: IsoMonth): (row: DayRow) => boolean {
  return (row) => row.status === 'overdue' && (row.kind !== 'card' || (row.key.split('|')[2] ?? '') >= month);
}

/**
 * What is overdue before the month `first`, then every row of the months
 * from `first` through `last`. From last month on, the overdue rows of the
 * lists; from an earlier month, all the rows the calendar shows from there.
 */
function rowsThrough(state: ActiveState, context: AppContext, first: IsoMonth, last: IsoMonth, withOverdue: boolean): DayRow[] {
  portfolioFigures(state.portfolio, context).cover(last);
  const rows = !withOverdue ? [] : first >= monthFrom(context.today, -1) ? overdueRows(state, context) : [...olderOverdue(state, context, first)];
  for (const month of monthsBetween(first, last)) rows.push(...monthRowsOf(state, context, month));
  return rows;
}

function byDate(rows: DayRow[]): DayRow[] {
  return rows.sort((a, b) => ((a.date ?? '') < (b.date ?? '') ? -1 : (a.date ?? '') > (b.date ?? '') ? 1 : 0));
}

const dated = (from: IsoDate, to: IsoDate) => (row: DayRow) => row.date !== null && row.date >= from && row.date <= to;

export interface UpcomingDays {
  from: IsoDate;
  to: IsoDate;
  overdue: DayRow[];
  days: DayGroup[];
}

export type Agenda = UpcomingDays;

export function upcomingDays(state: ActiveState, context: AppContext, days = 60): UpcomingDays {
  const { today } = context;
  const to = addDays(today, days);
  const last = monthOf(to);
  portfolioFigures(state.portfolio, context).cover(last);
  // Older months give their overdue rows, the months from last month on all of theirs.
  const back = monthFrom(today, -2);
  const months = monthsBetween(monthFrom(today, -1), last).map((month) => monthRowsByDay(state, context, month));
  const overdue: DayRow[] = [...olderOverdue(state, context, back)];
  const backDays = monthRowsByDay(state, context, back);
  for (const day of daysBetween([backDays, ...months], '', addDays(today, -1))) {
    overdue.push(...overdueIn(back, backDays.on(day)));
    for (const index of months) overdue.push(...overdueOf(index.on(day)));
  }
  return {
    from: today,
    to,
    overdue,
    days: daysBetween(months, today, to).map((day) => keptDayGroup(day, rowsOnDay(months, day))),
  };
}

// A day's overdue rows, the same list for as long as the day's list is: an
// overdue row is one of a day before today.
const overdueOf = selector('overdue rows of a day', {
  inputs: (rows: readonly DayRow[]) => [rows] as const,
  compute: ([rows]) => rows.filter((row) => row.status === 'overdue'),
});

// The same for a day of the month two back, whose cards' older periods are left out.
const overdueIn = selector('overdue rows of a day two months back', {
  inputs: (month: IsoMonth, rows: readonly DayRow[]) => [rows, month] as const,
  compute: ([rows, month]) => rows.filter(isOverdueIn(month)),
});

export interface AgendaFilter {
  status?: string;
  group?: string;
}

/**
 * From today or earlier the agenda starts with what is overdue; a later start
 * shows only its own days. A start in an earlier month reads that month's
 * rows as the calendar's grid does. The day dots follow the order the rows
 * come in.
 */
export function agenda(state: ActiveState, context: AppContext, from: IsoDate, days = 45, filter: AgendaFilter = {}): Agenda {
  const to = addDays(from, days);
  const fromPast = from <= context.today;
  const lastMonth = monthFrom(context.today, -1);
  const first = fromPast && monthOf(from) >= lastMonth ? lastMonth : monthOf(from);
  const rows = rowsThrough(state, context, first, monthOf(to), fromPast).filter(
    (row) =>
      (filter.status === undefined || rowMatchesFilter(row, filter.status)) &&
      (filter.group === undefined || kindGroupOf(row.kind) === filter.group),
  );
  return {
    from,
    to,
    overdue: fromPast ? byDate(rows.filter((row) => row.status === 'overdue' && row.date !== null && row.date < from)) : [],
    days: rowsByDay(rows.filter(dated(from, to)), 'first'),
  };
}

export type Period = 'bugun' | 'hafta' | 'ay';

export interface PeriodSummary {
  period: Period;
  total: Totals;
  count: number;
  groups: GroupTotal[];
  /** Of the rows counted, those earlier months left unpaid (the month's only). */
  earlierOverdue: number;
}

const toPay = (row: DayRow) => !isReflected(row) && row.status !== ('paid' satisfies RowStatus);

function summaryOf(period: Period, rows: DayRow[], earlierOverdue = 0): PeriodSummary {
  return { period, total: rowsTotal(rows), count: rows.length, groups: groupTotals(rows), earlierOverdue };
}

/**
 * Everything of the month still to pay, dated or not, before or after today;
 * for this month also what earlier months left unpaid, which is to be paid
 * now (a card's unpaid statement aside: its rest is carried into the card's
 * later statements, which the month's rows hold).
 */
export function monthSummary(state: ActiveState, context: AppContext, month: IsoMonth = monthOf(context.today)): PeriodSummary {
  const earlier = month === monthOf(context.today) ? earlierOverdueOfPass(portfolioFigures(state.portfolio, context), state.labels) : [];
  return summaryOf('ay', [...earlier, ...monthRowsOf(state, context, month).filter(toPay)], earlier.length);
}

export function periodSummary(state: ActiveState, context: AppContext, period: Period): PeriodSummary {
  if (period === 'ay') return monthSummary(state, context);
  const { today } = context;
  const end = period === 'bugun' ? today : addDays(today, 6);
  const months = monthsBetween(monthOf(today), monthOf(end)).map((month) => monthRowsByDay(state, context, month));
  const days: (readonly DayRow[])[] = [];
  for (const day of daysBetween(months, today, end)) for (const index of months) days.push(index.on(day));
  try {
    return summaryOfDays(period, days);
  } catch {
    // A row that cannot be counted: the summary of all the rows says which.
    return summaryOf(period, days.flatMap(toPayOf));
  }
}

const toPayOf = selector('rows of a day to pay', {
  inputs: (rows: readonly DayRow[]) => [rows] as const,
  compute: ([rows]) => rows.filter(toPay),
});

/** What a day's rows still to pay add to a period's summary: in all and in each kind group, as `kindGroups` lists them. */
interface DayTally {
  all: Tally;
  groups: readonly Tally[];
}

// The same for as long as the day's list is: after a change only the days it touched are counted again.
const dayTallyOf = selector('tally of a day', {
  inputs: (rows: readonly DayRow[]) => [toPayOf(rows)] as const,
  compute: ([own]): DayTally => {
    const groups = kindGroups.map((group) => tallyOf(own.filter((row) => kindGroupOf(row.kind) === group.id).map(rowTotalsItem)));
    return { all: tallyOf(own.map(rowTotalsItem)), groups };
  },
});

/** `summaryOf` the rows still to pay of the days' lists, from each day's kept tally. */
function summaryOfDays(period: Period, days: readonly (readonly DayRow[])[]): PeriodSummary {
  const all = emptyTally();
  const tallies = kindGroups.map(() => emptyTally());
  for (const rows of days) {
    const day = dayTallyOf(rows);
    addTally(all, day.all, 1);
    day.groups.forEach((tally, k) => addTally(tallies[k]!, tally, 1));
  }
  const groups = shownGroupTotals(kindGroups.map((group, k) => ({ id: group.id, title: group.title, total: totalsOfTally(tallies[k]!), count: tallies[k]!.count })));
  return { period, total: totalsOfTally(all), count: all.count, groups, earlierOverdue: 0 };
}
