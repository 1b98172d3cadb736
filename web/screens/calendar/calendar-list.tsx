// A run of days as a list: what is overdue first, then each date that has
// payments or statement cuts, with its holiday note and its cuts.

import { useAppState } from '../../state/app-context';
import { dayMonthWeekdayText } from '../../text/date-labels';
import { DRAW_STEP, FIRST_STEP, useDrawnInSteps } from '../../ui/drawn-in-steps';
import type { DayRow } from '../../views/day-rows';
import type { CalendarFilter, DayGroup } from '../../views/row-groups';
import { CalendarDay, DayHeading } from './calendar-day';
import { CalendarRow } from './calendar-row';
import { useReusedKeys } from './reused-keys';
import type { CutsByDate, HolidaysByDate } from './calendar-model';
import { StatementCutRows } from './statement-cut-rows';

export interface ListModel {
  overdue: readonly DayRow[];
  days: readonly DayGroup[];
}

const EMPTY_TEXTS: Record<CalendarFilter, string> = {
  tumu: 'Önümüzdeki 60 günde ödeme ya da kesim yok',
  odemeler: 'Önümüzdeki 60 günde ödeme yok',
  kesimler: 'Önümüzdeki 60 günde hesap kesimi yok',
  gecikenler: 'Geciken ödeme yok',
  odenenler: 'Önümüzdeki 60 günde ödenmiş kayıt yok',
};

export interface CalendarListProps {
  l: ListModel;
  kesim: CutsByDate;
  tatil: HolidaysByDate;
  suz: CalendarFilter;
  /** Replaces the filter's empty text. */
  bos?: string;
}

export function CalendarList({ l, kesim, tatil, suz, bos }: CalendarListProps) {
  const { today } = useAppState().ctx;
  const byDate = new Map(l.days.map((day) => [day.date, day]));
  const dates = [...new Set([...byDate.keys(), ...kesim.keys()])].sort();
  const keys = useReusedKeys(dates);
  // Drawn in steps, the overdue rows first, then whole days, each step as
  // many as hold a step's rows: a large portfolio has hundreds of overdue
  // rows and a hundred or more on a day, a small one a few a week.
  const overdue = useDrawnInSteps(l.overdue.length, 'li', null, DRAW_STEP, FIRST_STEP);
  const sizes = dates.map((date) => Math.max(1, (byDate.get(date)?.rows.length ?? 0) + (kesim.get(date)?.length ?? 0)));
  const steps = useDrawnInSteps(overdue.shown < l.overdue.length ? 0 : dates.length, 'div', null, DRAW_STEP, FIRST_STEP, sizes);
  const onFocusIn = (event: FocusEvent) => {
    overdue.onFocusIn(event);
    steps.onFocusIn(event);
  };
  if (l.overdue.length === 0 && dates.length === 0) return <p class="tk-empty">{bos ?? EMPTY_TEXTS[suz]}</p>;
  return (
    <div class="tk-list" onFocusIn={onFocusIn}>
      {l.overdue.length > 0 && (
        <section class="tk-day overdue" aria-label="Gecikenler">
          <h3>Gecikenler</h3>
          <ul class="tk-rows">
            {l.overdue.slice(0, overdue.shown).map((row) => (
              <CalendarRow key={row.key} s={row} stepRow />
            ))}
            {overdue.tail}
          </ul>
        </section>
      )}
      {dates.slice(0, steps.shown).map((date) => {
        const day = byDate.get(date);
        const holiday = tatil.get(date);
        const cuts = kesim.get(date);
        return (
          <div key={keys.get(date)} class="tk-list-gun" data-step-row>
            {day ? (
              <CalendarDay g={day} level={3} />
            ) : (
              <section class="tk-day" aria-label={dayMonthWeekdayText(date, today)}>
                <header class="tk-day-head">
                  <DayHeading date={date} level={3} />
                </header>
              </section>
            )}
            {holiday && <p class="tk-tatil-not">{holiday.name}</p>}
            {cuts && <StatementCutRows ks={cuts} />}
          </div>
        );
      })}
      {steps.tail}
    </div>
  );
}
