// The Calendar's derived models, each a selector kept until one of its own
// inputs changes: choosing a day works out the visible day and the agenda
// again, never a month; a view's models are worked out only while that view
// shows. A month's model is kept by month, so the two weeks that reach into
// the shown month read the same model.

import type { AppContext, IsoDate, IsoMonth } from '../../engine';
import { selector } from '../../state/selector';
import type { ActiveState, Shown } from '../../state/shown-state';
import { twoWeekDays } from '../../text/date-labels';
import { agenda, anythingOverdue, upcomingDays, type Agenda, type UpcomingDays } from '../../views/agenda';
import { calendarMonth, type CalendarMonth } from '../../views/calendar';
import type { CalendarFilter } from '../../views/row-groups';
import { projectionOfPortfolio } from '../../views/figures';
import {
  AGENDA_DAYS,
  agendaStart,
  dayMarks,
  defaultSelectedDay,
  filteredMonth,
  filteredUpcoming,
  monthBounds,
  twoWeekModel,
  twoWeekMonths,
  visibleChosenDay,
  type CalendarView,
} from './calendar-model';

/** What the user chose on the Calendar: the view, the month, the day, the filter and the two weeks shown. */
export interface CalendarChoice {
  view: CalendarView;
  month: IsoMonth;
  chosen: IsoDate | null;
  filter: CalendarFilter;
  twoWeekStart: IsoDate;
}

const monthModelOf = selector('calendar month', {
  inputs: (aktif: ActiveState, ctx: AppContext, month: IsoMonth) => [aktif, ctx, month] as const,
  key: ([, , month]) => month,
  compute: ([aktif, ctx, month]) => calendarMonth(aktif, ctx, month, projectionOfPortfolio(aktif.portfolio, ctx)),
});

const shownMonthOf = selector('calendar month shown', {
  inputs: (model: CalendarMonth, filter: CalendarFilter) => [model, filter] as const,
  key: ([, filter]) => filter,
  compute: ([model, filter]) => filteredMonth(model, filter),
});

const marksOf = selector('calendar marks', {
  inputs: (aktif: ActiveState, ctx: AppContext, from: IsoDate, to: IsoDate, filter: CalendarFilter) => [aktif, ctx, from, to, filter] as const,
  key: ([, , from, to, filter]) => `${from} ${to} ${filter}`,
  compute: ([aktif, ctx, from, to, filter]) => dayMarks(aktif, ctx, from, to, filter),
});

const upcomingOf = selector('calendar list', {
  inputs: (aktif: ActiveState, ctx: AppContext) => [aktif, ctx] as const,
  compute: ([aktif, ctx]) => upcomingDays(aktif, ctx, 60),
});

const shownUpcomingOf = selector('calendar list shown', {
  inputs: (upcoming: UpcomingDays, filter: CalendarFilter) => [upcoming, filter] as const,
  key: ([, filter]) => filter,
  compute: ([upcoming, filter]) => filteredUpcoming(upcoming, filter),
});

const daysOfTwoWeeks = selector('days of two weeks', {
  inputs: (start: IsoDate) => [start] as const,
  compute: ([start]) => twoWeekDays(start),
});

const twoWeeksOf = selector('two weeks shown', {
  inputs: (aktif: ActiveState, ctx: AppContext, start: IsoDate, filter: CalendarFilter) => [aktif, ctx, start, filter] as const,
  key: ([, , start, filter]) => `${start} ${filter}`,
  compute: ([aktif, ctx, start, filter]) => twoWeekModel(start, twoWeekMonths(start).map((m) => monthModelOf(aktif, ctx, m)), filter),
});

const anythingOverdueOf = selector('anything overdue', {
  inputs: (aktif: ActiveState, ctx: AppContext) => [aktif, ctx] as const,
  compute: ([aktif, ctx]) => anythingOverdue(aktif, ctx),
});

const defaultDayOf = selector('default day of a calendar month', {
  inputs: (model: CalendarMonth, today: IsoDate, overdue: boolean) => [model, today, overdue] as const,
  compute: ([model, today, overdue]) => defaultSelectedDay(model, today, overdue),
});

const agendaOf = selector('calendar agenda', {
  inputs: (aktif: ActiveState, ctx: AppContext, start: IsoDate, filter: CalendarFilter) => [aktif, ctx, start, filter] as const,
  key: ([, , start, filter]) => `${start} ${filter}`,
  compute: ([aktif, ctx, start, filter]): Agenda => agenda(aktif, ctx, start, AGENDA_DAYS - 1, { status: filter }),
});

/** Every figure the Calendar draws in the view chosen. */
export function calendarFigures({ aktif, ctx }: Pick<Shown, 'aktif' | 'ctx'>, { view, month, chosen, filter, twoWeekStart }: CalendarChoice) {
  const today = ctx.today;
  const projection = projectionOfPortfolio(aktif.portfolio, ctx);
  const monthModel = monthModelOf(aktif, ctx, month);
  const shownMonth = shownMonthOf(monthModel, filter);
  const { first, last } = monthBounds(month);
  const monthMarks = marksOf(aktif, ctx, first, last, filter);

  const upcoming = view === 'liste' ? upcomingOf(aktif, ctx) : null;
  const list = upcoming ? shownUpcomingOf(upcoming, filter) : null;
  const listMarks = upcoming ? marksOf(aktif, ctx, upcoming.from, upcoming.to, filter) : null;

  const inTwoWeeks = view === 'iki';
  const gunler = daysOfTwoWeeks(twoWeekStart);
  const twoWeeks = inTwoWeeks ? twoWeeksOf(aktif, ctx, twoWeekStart, filter) : null;
  const twoWeekMarks = inTwoWeeks ? marksOf(aktif, ctx, gunler[0]!, gunler[13]!, filter) : null;

  const defaultDay = defaultDayOf(monthModel, today, anythingOverdueOf(aktif, ctx));
  const visible = visibleChosenDay(view, chosen ?? defaultDay, month, gunler);

  const start = agendaStart(view, visible, month, twoWeekStart, today);
  const agendaModel = start === null ? null : agendaOf(aktif, ctx, start, filter);
  const agendaMarks = agendaModel ? marksOf(aktif, ctx, agendaModel.from, agendaModel.to, filter) : null;

  return {
    projection,
    monthModel,
    shownMonth,
    monthMarks,
    list,
    listMarks,
    gunler,
    twoWeeks,
    twoWeekMarks,
    visible,
    agendaModel,
    agendaMarks,
  };
}
