// One day's block: its date and summary, its payment rows and, once however
// many rows share it, each note of a due date moved off a closed day.

import { dayMonthWeekdayText, shiftedDueText } from '../../text/date-labels';
import { Icon } from '../../ui/icon';
import { renderEstimated } from '../../ui/render-estimated';
import type { DayGroup } from '../../views/row-groups';
import { CalendarRow } from './calendar-row';
import { daySummaryText } from './day-summary';

export function DayHeading({ date, level }: { date: string; level: 2 | 3 }) {
  const Heading = level === 2 ? 'h2' : 'h3';
  return <Heading>{dayMonthWeekdayText(date)}</Heading>;
}

function shiftNotes(day: DayGroup): string[] {
  const notes = new Set<string>();
  for (const row of day.rows) {
    if (row.shiftedFrom && row.date) notes.add(shiftedDueText(row.shiftedFrom, row.date));
  }
  return [...notes];
}

export function CalendarDay({ g, level = 2 }: { g: DayGroup; level?: 2 | 3 }) {
  return (
    <section class="tk-day" aria-label={dayMonthWeekdayText(g.date)}>
      <header class="tk-day-head">
        <DayHeading date={g.date} level={level} />
        <p class="num">{renderEstimated(daySummaryText(g))}</p>
      </header>
      <ul class="tk-rows">
        {g.rows.map((row) => (
          <CalendarRow key={row.key} s={row} />
        ))}
      </ul>
      {shiftNotes(g).map((note) => (
        <p key={note} class="tk-shift">
          <Icon name="calendar" size={15} />
          {note}
        </p>
      ))}
    </section>
  );
}
