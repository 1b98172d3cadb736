// The 15 days from the chosen day (or the month's or the two weeks' start)
// under the grid.

import { useAppState } from '../../state/app-context';
import type { IsoDate } from '../../engine';
import { dayMonthWeekdayText } from '../../text/date-labels';
import type { Agenda } from '../../views/agenda';
import { memo } from '../../ui/memo';
import type { CalendarFilter } from '../../views/row-groups';
import { AGENDA_DAYS, type DayMarks } from './calendar-model';
import { CalendarList } from './calendar-list';

interface AgendaSectionProps {
  start: IsoDate;
  l: Agenda;
  marks: DayMarks;
  filter: CalendarFilter;
}

/** Drawn again only when its models change, not when the pop-up opens or moves. */
export const AgendaSection = memo(function AgendaSection({ start, l, marks, filter }: AgendaSectionProps) {
  const from = `${dayMonthWeekdayText(start, useAppState().ctx.today)} itibarıyla `;
  return (
    <section class="tk-ajanda" aria-label="Ajanda">
      <header class="tk-ajanda-bas">
        <h2>Ajanda</h2>
        <p>{`${from}${AGENDA_DAYS} gün · başka güne tıklayınca oradan başlar`}</p>
      </header>
      <CalendarList l={l} kesim={marks.kesim} tatil={marks.tatil} suz={filter} bos={`${from}${AGENDA_DAYS} günde kayıt yok`} />
    </section>
  );
});
