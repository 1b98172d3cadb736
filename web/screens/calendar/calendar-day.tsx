// One day's block: its date and summary, its payment rows and, once however
// many rows share it, each note of a due date moved off a closed day.

import { useAppState } from '../../state/app-context';
import type { IsoDate } from '../../engine';
import { dayMonthWeekdayText, shiftedDueText } from '../../text/date-labels';
import { Icon } from '../../ui/icon';
import { memo } from '../../ui/memo';
import { renderEstimated } from '../../ui/render-estimated';
import type { DayGroup } from '../../views/row-groups';
import { CalendarRow } from './calendar-row';
import { daySummaryText } from './day-summary';

export function DayHeading({ date, level }: { date: string; level: 2 | 3 }) {
  const Heading = level === 2 ? 'h2' : 'h3';
  return <Heading>{dayMonthWeekdayText(date, useAppState().ctx.today)}</Heading>;
}

function shiftNotes(day: DayGroup, today: IsoDate): string[] {
  const notes = new Set<string>();
  for (const row of day.rows) {
    if (row.shiftedFrom && row.date) notes.add(shiftedDueText(row.shiftedFrom, row.date, today));
  }
  return [...notes];
}

interface CalendarDayProps {
  g: DayGroup;
  level?: 2 | 3;
}

/** A day's group is worked out afresh with each agenda, but all it shows follows from its date and its rows. */
function sameDay(a: CalendarDayProps, b: CalendarDayProps): boolean {
  return a.level === b.level && a.g.date === b.g.date && a.g.rows.length === b.g.rows.length && a.g.rows.every((row, i) => row === b.g.rows[i]);
}

export const CalendarDay = memo(function CalendarDay({ g, level = 2 }: CalendarDayProps) {
  const { today } = useAppState().ctx;
  return (
    <section class="tk-day" aria-label={dayMonthWeekdayText(g.date, today)}>
      <header class="tk-day-head">
        <DayHeading date={g.date} level={level} />
        <p class="num">{renderEstimated(daySummaryText(g))}</p>
      </header>
      {/* Keyed by place: a day drawn where another day was rewrites its rows. */}
      <ul class="tk-rows">
        {g.rows.map((row, place) => (
          <CalendarRow key={place} s={row} />
        ))}
      </ul>
      {shiftNotes(g, today).map((note) => (
        <p key={note} class="tk-shift">
          <Icon name="calendar" size={15} />
          {note}
        </p>
      ))}
    </section>
  );
}, sameDay);
