// The Calendar's bar and filter row: moving between months or two-week
// spans, the heavy-month label, the view switch and the five filters.

import { useRef } from 'preact/hooks';
import { monthOf, type IsoDate, type IsoMonth, type Projection, type Totals } from '../../engine';
import { monthTitle, twoWeekTitle } from '../../text/date-labels';
import { amountText, totalAmountText } from '../../text/display-texts';
import { Icon } from '../../ui/icon';
import { renderEstimated } from '../../ui/render-estimated';
import type { CalendarFilter } from '../../views/row-groups';
import { ArrowIcon } from './arrow-icon';
import type { CalendarView } from './calendar-model';
import { MonthPicker } from './month-picker';
import type { DismissedBy } from './use-dismiss';

interface MonthNavProps {
  month: IsoMonth;
  today: IsoDate;
  heavy: Totals | null;
  projection: Projection;
  pickerOpen: boolean;
  setPickerOpen(open: boolean): void;
  goTo(month: IsoMonth): void;
  step(by: -1 | 1): void;
}

export function MonthNav({ month, today, heavy, projection, pickerOpen, setPickerOpen, goTo, step }: MonthNavProps) {
  const title = useRef<HTMLButtonElement>(null);
  const median = projection.heavy.positive_median;
  const closePicker = (by: DismissedBy | 'chosen') => {
    setPickerOpen(false);
    if (by !== 'press') title.current?.focus();
  };
  return (
    <>
      <div class="tk-nav">
        <button type="button" class="tk-arrow" aria-label="Önceki ay" onClick={() => step(-1)}>
          <ArrowIcon dir="left" />
        </button>
        <button
          ref={title}
          type="button"
          class="tk-ay-baslik"
          aria-haspopup="dialog"
          aria-expanded={pickerOpen}
          onClick={() => setPickerOpen(!pickerOpen)}
        >
          <span class="tk-baslik" role="heading" aria-level={2} aria-live="polite">
            {monthTitle(month)}
          </span>
          <Icon name="chevron" size={14} />
        </button>
        {pickerOpen && (
          <MonthPicker
            ay={month}
            bugun={today}
            kapat={closePicker}
            sec={(chosen) => {
              goTo(chosen);
              closePicker('chosen');
            }}
            toggle={title}
          />
        )}
        <button type="button" class="tk-arrow" aria-label="Sonraki ay" onClick={() => step(1)}>
          <ArrowIcon dir="right" />
        </button>
        {month !== monthOf(today) && (
          <button type="button" class="tk-today" onClick={() => goTo(monthOf(today))}>
            Bugün
          </button>
        )}
      </div>
      {heavy && (
        <span class="tk-heavy num">
          {renderEstimated(`Yoğun ay · ${totalAmountText(heavy)}`)}
          {median !== null && median > 0 && (
            <small class="tk-heavy-norm">Normal bir ay {amountText(median, 'exact')}</small>
          )}
        </span>
      )}
    </>
  );
}

interface TwoWeekNavProps {
  start: IsoDate;
  thisWeek: IsoDate;
  moveTo(start: IsoDate): void;
  step(by: -1 | 1): void;
}

export function TwoWeekNav({ start, thisWeek, moveTo, step }: TwoWeekNavProps) {
  return (
    <div class="tk-nav">
      <button type="button" class="tk-arrow" aria-label="Önceki iki hafta" onClick={() => step(-1)}>
        <ArrowIcon dir="left" />
      </button>
      <h2 aria-live="polite">{twoWeekTitle(start)}</h2>
      <button type="button" class="tk-arrow" aria-label="Sonraki iki hafta" onClick={() => step(1)}>
        <ArrowIcon dir="right" />
      </button>
      {start !== thisWeek && (
        <button type="button" class="tk-today" onClick={() => moveTo(thisWeek)}>
          Bugün
        </button>
      )}
    </div>
  );
}

/** A row of buttons of which the pressed one is the current value. */
function PressedGroup<T extends string>(props: {
  class: string;
  label: string;
  options: readonly (readonly [T, string])[];
  value: T;
  choose(value: T): void;
}) {
  return (
    <div class={props.class} role="group" aria-label={props.label}>
      {props.options.map(([id, text]) => (
        <button key={id} type="button" aria-pressed={props.value === id} onClick={() => props.choose(id)}>
          {text}
        </button>
      ))}
    </div>
  );
}

const VIEWS: readonly [CalendarView, string][] = [
  ['ay', 'Ay'],
  ['iki', '2 Hafta'],
  ['liste', 'Liste'],
];

export function ViewSwitch({ view, choose }: { view: CalendarView; choose(view: CalendarView): void }) {
  return <PressedGroup class="tk-seg" label="Görünüm" options={VIEWS} value={view} choose={choose} />;
}

const FILTERS: readonly [CalendarFilter, string][] = [
  ['tumu', 'Tümü'],
  ['odemeler', 'Ödemeler'],
  ['kesimler', 'Kesimler'],
  ['gecikenler', 'Gecikenler'],
  ['odenenler', 'Ödenenler'],
];

export function FilterRow({ filter, choose }: { filter: CalendarFilter; choose(filter: CalendarFilter): void }) {
  return <PressedGroup class="tk-suz" label="Süzgeç" options={FILTERS} value={filter} choose={choose} />;
}
