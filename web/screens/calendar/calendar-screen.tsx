// The Calendar: every payment and statement cut on its day, as a month, as
// two weeks or as a list of the next 60 days, under five filters. The chosen
// day opens a pop-up beside its cell, and the agenda of the 15 days from it
// runs below the grid.

import { useCallback, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { addDays, addMonths, monthOf, parseIsoDate, type IsoDate, type IsoMonth } from '../../engine';
import { useAppNavigation, useAppState } from '../../state/app-context';
import { weekStartMonday } from '../../text/date-labels';
import { DRAW_STEP, FIRST_STEP, useDrawnInSteps } from '../../ui/drawn-in-steps';
import type { DayRow } from '../../views/day-rows';
import type { CalendarFilter } from '../../views/row-groups';
import { AgendaSection } from './agenda-section';
import { FilterRow, MonthNav, TwoWeekNav, ViewSwitch } from './calendar-bar';
import { CalendarList } from './calendar-list';
import { dayAfterTwoWeekMove, type CalendarView } from './calendar-model';
import { CalendarRow } from './calendar-row';
import { DayPopover } from './day-popover';
import { MonthGrid } from './month-grid';
import { popoverPosition, type Box, type PopoverPosition } from './popover-position';
import { calendarFigures } from './calendar-models';
import { useDismiss, type DismissedBy } from './use-dismiss';
import './calendar.css';

function isDate(text: string): boolean {
  try {
    parseIsoDate(text);
    return true;
  } catch {
    return false;
  }
}

/** The panel's padding box, which the pop-up is positioned in. */
function panelBox(panel: HTMLElement): Box {
  const r = panel.getBoundingClientRect();
  return { left: r.left + panel.clientLeft, top: r.top + panel.clientTop, width: panel.clientWidth, height: panel.clientHeight };
}

/** The month's rows without a date, below the agenda: drawn in steps. */
function UndatedRows({ rows }: { rows: readonly DayRow[] }) {
  const steps = useDrawnInSteps(rows.length, 'li', null, DRAW_STEP, FIRST_STEP);
  return (
    <section class="tk-day tk-undated" aria-label="Tarihi belli olmayan">
      <h2>Tarihi belli olmayan</h2>
      <ul class="tk-rows" onFocusIn={steps.onFocusIn}>
        {rows.slice(0, steps.shown).map((row) => (
          <CalendarRow key={row.key} s={row} stepRow />
        ))}
        {steps.tail}
      </ul>
    </section>
  );
}

export function CalendarScreen() {
  const { aktif, ctx } = useAppState();
  const { takvimGun, takvimdeAc } = useAppNavigation();
  const today = ctx.today;
  const [view, setView] = useState<CalendarView>('ay');
  const [month, setMonth] = useState<IsoMonth>(() => monthOf(today));
  const [chosen, setChosen] = useState<IsoDate | null>(null);
  const [popOpen, setPopOpen] = useState(false);
  const [pickerOpen, setPickerOpen] = useState(false);
  const [filter, setFilter] = useState<CalendarFilter>('tumu');
  const [twoWeekStart, setTwoWeekStart] = useState<IsoDate>(() => weekStartMonday(today));
  const [popPos, setPopPos] = useState<PopoverPosition | null>(null);
  const panel = useRef<HTMLElement>(null);
  const pop = useRef<HTMLDivElement>(null);

  // Another screen asks for a day: on mount (the tab switches with it) and
  // whenever it changes while the Calendar shows. Drawn before the first paint.
  useLayoutEffect(() => {
    if (takvimGun === null) return;
    if (isDate(takvimGun)) {
      setView((current) => (current === 'liste' ? 'ay' : current));
      setMonth(monthOf(takvimGun));
      setTwoWeekStart(weekStartMonday(takvimGun));
      setChosen(takvimGun);
      setPopOpen(true);
      setPickerOpen(false);
    }
    takvimdeAc(null);
  }, [takvimGun, takvimdeAc]);

  const m = calendarFigures({ aktif, ctx }, { view, month, chosen, filter, twoWeekStart });
  const { visible } = m;
  const grid = view === 'iki' ? m.twoWeeks! : m.shownMonth;
  const marks = view === 'iki' ? m.twoWeekMarks! : m.monthMarks;
  const showPop = popOpen && visible !== null && view !== 'liste';

  const focusCell = useCallback((date: IsoDate | null) => {
    if (date !== null) panel.current?.querySelector<HTMLElement>(`.tk-grid [data-date="${date}"]`)?.focus();
  }, []);

  const closePopover = (by: DismissedBy | 'button') => {
    const hadFocus = pop.current?.contains(document.activeElement) ?? false;
    setPopOpen(false);
    if (by === 'button' || hadFocus) focusCell(visible);
  };
  useDismiss(pop, showPop, closePopover, (target) => target.closest('.tk-cell') !== null);

  useLayoutEffect(() => {
    const cell = panel.current?.querySelector(`.tk-grid [data-date="${visible}"]`);
    if (!showPop || !panel.current || !cell) {
      setPopPos(null);
      return;
    }
    const c = cell.getBoundingClientRect();
    const cellBox = { left: c.left, top: c.top, width: c.width, height: c.height };
    setPopPos(popoverPosition(panelBox(panel.current), cellBox, pop.current?.offsetHeight ?? null));
  }, [showPop, visible, view, month, twoWeekStart, filter]);

  // One function for the screen's life, so that the grid's cells are not drawn again for a new one.
  const shown = useRef({ visible, popOpen });
  shown.current = { visible, popOpen };
  const onSelect = useCallback((date: IsoDate) => {
    if (date === shown.current.visible && shown.current.popOpen) {
      setPopOpen(false);
      return;
    }
    setChosen(date);
    setPopOpen(true);
  }, []);

  const goToMonth = (next: IsoMonth) => {
    setMonth(next);
    setPopOpen(false);
    // No choice of the user's: the month's default day.
    setChosen(null);
  };

  const moveTwoWeeks = (start: IsoDate) => {
    setTwoWeekStart(start);
    setPopOpen(false);
    setChosen(dayAfterTwoWeekMove(start, today));
  };

  const chooseView = (next: CalendarView) => {
    setView(next);
    setPickerOpen(false);
    if (next === 'iki' && m.gunler.includes(today)) setChosen(today);
  };

  return (
    <div class="screen tk">
      <div class="screen-head tk-head">
        <h1>Takvim</h1>
      </div>
      <div class="tk-body tam">
        <article ref={panel} class="panel tk-month">
          <div class="tk-bar">
            {view === 'iki' && (
              <TwoWeekNav
                start={twoWeekStart}
                thisWeek={weekStartMonday(today)}
                moveTo={moveTwoWeeks}
                step={(by) => moveTwoWeeks(addDays(twoWeekStart, 14 * by))}
              />
            )}
            {view === 'ay' && (
              <MonthNav
                month={month}
                today={today}
                heavy={m.monthModel.heavy}
                projection={m.projection}
                pickerOpen={pickerOpen}
                setPickerOpen={setPickerOpen}
                goTo={goToMonth}
                step={(by) => goToMonth(addMonths(month, by))}
              />
            )}
            {view === 'liste' && <h2>Önümüzdeki 60 gün</h2>}
            <ViewSwitch view={view} choose={chooseView} />
          </div>
          <FilterRow filter={filter} choose={setFilter} />
          {view === 'liste' ? (
            <CalendarList l={m.list!} kesim={m.listMarks!.kesim} tatil={m.listMarks!.tatil} suz={filter} />
          ) : (
            <MonthGrid
              m={grid}
              today={today}
              selected={visible}
              onSelect={onSelect}
              kesim={marks.kesim}
              tatil={marks.tatil}
              odemeAciklamasi={filter !== 'kesimler'}
              {...(view === 'iki' ? { gunler: m.gunler } : {})}
            />
          )}
          {/* Right after the grid, so that Tab goes from the chosen day to its pop-up. */}
          {showPop && (
            <DayPopover
              popRef={pop}
              date={visible}
              day={grid.days.get(visible)}
              cuts={marks.kesim.get(visible)}
              holiday={marks.tatil.get(visible)}
              filter={filter}
              position={popPos}
              onClose={() => closePopover('button')}
            />
          )}
          {m.agendaModel && m.agendaMarks && (
            <AgendaSection start={m.agendaModel.from} l={m.agendaModel} marks={m.agendaMarks} filter={filter} />
          )}
          {view === 'ay' && m.shownMonth.undated.length > 0 && <UndatedRows rows={m.shownMonth.undated} />}
        </article>
      </div>
    </div>
  );
}
