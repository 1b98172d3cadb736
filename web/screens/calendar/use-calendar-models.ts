// The Calendar's derived models, each kept until one of its own inputs
// changes: choosing a day recomputes the visible day and the agenda, never a
// month; a view's models are worked out only while that view shows.

import { useMemo } from 'preact/hooks';
import type { AppContext, IsoDate, IsoMonth } from '../../engine';
import type { ActiveState } from '../../state/shown-state';
import { twoWeekDays } from '../../text/date-labels';
import { agenda, anythingOverdue, upcomingDays } from '../../views/agenda';
import { calendarMonth } from '../../views/calendar';
import type { CalendarFilter } from '../../views/row-groups';
import { projectionOfPortfolio } from '../../views/figures/month-selectors';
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

export interface CalendarInputs {
  aktif: ActiveState;
  ctx: AppContext;
  view: CalendarView;
  month: IsoMonth;
  chosen: IsoDate | null;
  filter: CalendarFilter;
  twoWeekStart: IsoDate;
}

export function useCalendarModels({ aktif, ctx, view, month, chosen, filter, twoWeekStart }: CalendarInputs) {
  const today = ctx.today;
  const projection = useMemo(() => projectionOfPortfolio(aktif.portfolio, ctx), [aktif, ctx]);
  const monthModel = useMemo(() => calendarMonth(aktif, ctx, month, projection), [aktif, ctx, month, projection]);
  const shownMonth = useMemo(() => filteredMonth(monthModel, filter), [monthModel, filter]);
  const monthMarks = useMemo(() => {
    const { first, last } = monthBounds(month);
    return dayMarks(aktif, ctx, first, last, filter);
  }, [aktif, ctx, month, filter]);

  const inList = view === 'liste';
  const upcoming = useMemo(() => (inList ? upcomingDays(aktif, ctx, 60) : null), [aktif, ctx, inList]);
  const list = useMemo(() => (upcoming ? filteredUpcoming(upcoming, filter) : null), [upcoming, filter]);
  const listMarks = useMemo(
    () => (upcoming ? dayMarks(aktif, ctx, upcoming.from, upcoming.to, filter) : null),
    [aktif, ctx, upcoming, filter],
  );

  const inTwoWeeks = view === 'iki';
  const gunler = useMemo(() => twoWeekDays(twoWeekStart), [twoWeekStart]);
  const twoWeekMonthModels = useMemo(
    () =>
      inTwoWeeks
        ? twoWeekMonths(twoWeekStart).map((m) => (m === month ? monthModel : calendarMonth(aktif, ctx, m, projection)))
        : null,
    [aktif, ctx, inTwoWeeks, twoWeekStart, month, monthModel, projection],
  );
  const twoWeeks = useMemo(
    () => (twoWeekMonthModels ? twoWeekModel(twoWeekStart, twoWeekMonthModels, filter) : null),
    [twoWeekMonthModels, twoWeekStart, filter],
  );
  const twoWeekMarks = useMemo(
    () => (inTwoWeeks ? dayMarks(aktif, ctx, gunler[0]!, gunler[13]!, filter) : null),
    [aktif, ctx, inTwoWeeks, gunler, filter],
  );

  const overdue = useMemo(() => anythingOverdue(aktif, ctx), [aktif, ctx]);
  const defaultDay = useMemo(() => defaultSelectedDay(monthModel, today, overdue), [monthModel, today, overdue]);
  const visible = useMemo(
    () => visibleChosenDay(view, chosen ?? defaultDay, month, gunler),
    [view, chosen, defaultDay, month, gunler],
  );

  const start = agendaStart(view, visible, month, twoWeekStart, today);
  const agendaModel = useMemo(
    () => (start === null ? null : agenda(aktif, ctx, start, AGENDA_DAYS - 1, { status: filter })),
    [aktif, ctx, start, filter],
  );
  const agendaMarks = useMemo(
    () => (agendaModel ? dayMarks(aktif, ctx, agendaModel.from, agendaModel.to, filter) : null),
    [aktif, ctx, agendaModel, filter],
  );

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
