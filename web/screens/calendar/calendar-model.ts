// The Calendar's pure pieces: the days each view shows under a filter, the
// cuts and holidays beside them, and which day is chosen and where the
// agenda starts. The screen memoises each on its own inputs.

import type { ActiveState } from '../../state/shown-state';
import { addDays, clampedDate, monthOf, parseIsoMonth, type AppContext, type IsoDate, type IsoMonth } from '../../engine';
import { twoWeekDays } from '../../text/date-labels';
import { holidaysBetween, statementCuts, type CalendarMonth, type HolidayMark, type StatementCut } from '../../views/calendar';
import type { DayRow } from '../../views/day-rows';
import { filterDay, rowMatchesFilter, type CalendarFilter, type DayGroup } from '../../views/row-groups';
import type { UpcomingDays } from '../../views/agenda';

export type CalendarView = 'ay' | 'iki' | 'liste';

/** The agenda's length: its start day and the 14 after it. */
export const AGENDA_DAYS = 15;

/** What a grid draws: the day groups by date, and for a month its month. */
export interface GridModel {
  month?: IsoMonth;
  days: Map<IsoDate, DayGroup>;
}

export type CutsByDate = Map<IsoDate, StatementCut[]>;
export type HolidaysByDate = Map<IsoDate, HolidayMark>;

export interface DayMarks {
  kesim: CutsByDate;
  tatil: HolidaysByDate;
}

/** The first and the real last day of a month (the 30th, the 28th or 29th where there is no 31st). */
export function monthBounds(month: IsoMonth): { first: IsoDate; last: IsoDate } {
  const { y, m } = parseIsoMonth(month);
  return { first: `${month}-01`, last: clampedDate(y, m, 31) };
}

/** Statement cuts are shown under "Tümü" and "Kesimler" only. */
export function cutsShown(filter: CalendarFilter): boolean {
  return filter === 'tumu' || filter === 'kesimler';
}

export function cutsByDate(cuts: readonly StatementCut[]): CutsByDate {
  const byDate: CutsByDate = new Map();
  for (const cut of cuts) {
    const list = byDate.get(cut.date);
    if (list) list.push(cut);
    else byDate.set(cut.date, [cut]);
  }
  return byDate;
}

/** The cuts (when the filter shows them) and the public holidays from `from` through `to`. */
export function dayMarks(state: ActiveState, context: AppContext, from: IsoDate, to: IsoDate, filter: CalendarFilter): DayMarks {
  return {
    kesim: cutsShown(filter) ? cutsByDate(statementCuts(state, from, to)) : new Map(),
    tatil: holidaysBetween(context, from, to),
  };
}

function filterDays(days: Iterable<DayGroup>, filter: CalendarFilter, keep: (date: IsoDate) => boolean = () => true) {
  const kept = new Map<IsoDate, DayGroup>();
  for (const day of days) {
    if (!keep(day.date)) continue;
    const shown = filterDay(day, filter);
    if (shown) kept.set(day.date, shown);
  }
  return kept;
}

export interface FilteredMonth extends GridModel {
  month: IsoMonth;
  undated: DayRow[];
}

/** Days left without a matching row disappear; undated rows stay when they match. */
export function filteredMonth(model: CalendarMonth, filter: CalendarFilter): FilteredMonth {
  if (filter === 'tumu') return model;
  return {
    month: model.month,
    days: filterDays(model.days.values(), filter),
    undated: model.undated.filter((row) => rowMatchesFilter(row, filter)),
  };
}

/** The days of the 14 dates from `start`, taken from the month models of their first and last month. */
export function twoWeekModel(start: IsoDate, months: readonly CalendarMonth[], filter: CalendarFilter): GridModel {
  const dates = new Set(twoWeekDays(start));
  const days = new Map<IsoDate, DayGroup>();
  for (const model of months) {
    for (const [date, day] of filterDays(model.days.values(), filter, (d) => dates.has(d))) days.set(date, day);
  }
  return { days };
}

/** The months whose models the two weeks from `start` need: one, or two when they span a month's end. */
export function twoWeekMonths(start: IsoDate): IsoMonth[] {
  const first = monthOf(start);
  const last = monthOf(addDays(start, 13));
  return first === last ? [first] : [first, last];
}

export function filteredUpcoming(list: UpcomingDays, filter: CalendarFilter): UpcomingDays {
  if (filter === 'tumu') return list;
  return {
    ...list,
    overdue: list.overdue.filter((row) => rowMatchesFilter(row, filter)),
    days: [...filterDays(list.days, filter).values()],
  };
}

/**
 * The day chosen when the user has chosen none: in today's month today when
 * it has rows or anything is overdue (the agenda from today opens with what
 * is overdue), else the next day with rows, else today; in another month its
 * first day with rows, or none.
 */
export function defaultSelectedDay(model: CalendarMonth, today: IsoDate, overdue: boolean): IsoDate | null {
  const dates = [...model.days.keys()].sort();
  if (model.month !== monthOf(today)) return dates[0] ?? null;
  if (overdue || model.days.has(today)) return today;
  return dates.find((date) => date > today) ?? today;
}

/** The chosen day as the view shows it: inside the two weeks, or inside the shown month. */
export function visibleChosenDay(view: CalendarView, chosen: IsoDate | null, month: IsoMonth, gunler: readonly IsoDate[]): IsoDate | null {
  if (chosen === null) return null;
  if (view === 'iki') return gunler.includes(chosen) ? chosen : null;
  if (view === 'ay') return monthOf(chosen) === month ? chosen : null;
  return null;
}

/** Where the agenda begins; the list view has none. */
export function agendaStart(view: CalendarView, visible: IsoDate | null, month: IsoMonth, twoWeekStart: IsoDate, today: IsoDate): IsoDate | null {
  if (view === 'liste') return null;
  if (visible !== null) return visible;
  if (view === 'iki') return twoWeekStart;
  return month === monthOf(today) ? today : `${month}-01`;
}

/** After a two-week move: today when it is among the 14 dates, else the first of them. */
export function dayAfterTwoWeekMove(start: IsoDate, today: IsoDate): IsoDate {
  return twoWeekDays(start).includes(today) ? today : start;
}
