// The chosen day's pop-up over the grid: its payments, its holiday and the
// statement cuts on it. It stays invisible until it has been placed.

import { useAppState } from '../../state/app-context';
import type { RefObject } from 'preact';
import type { IsoDate } from '../../engine';
import { dayMonthWeekdayText } from '../../text/date-labels';
import type { HolidayMark, StatementCut } from '../../views/calendar';
import type { CalendarFilter, DayGroup } from '../../views/row-groups';
import { CalendarDay, DayHeading } from './calendar-day';
import type { PopoverPosition } from './popover-position';
import { StatementCutRows } from './statement-cut-rows';

export interface DayPopoverProps {
  popRef: RefObject<HTMLDivElement | null>;
  date: IsoDate;
  day: DayGroup | undefined;
  cuts: readonly StatementCut[] | undefined;
  holiday: HolidayMark | undefined;
  filter: CalendarFilter;
  position: PopoverPosition | null;
  onClose(): void;
}

function holidayNote(holiday: HolidayMark): string {
  return holiday.name + (holiday.half_day ? ' · yarım gün, bankalar öğleden sonra kapalı' : ' · resmî tatil, bankalar kapalı');
}

export function DayPopover({ popRef, date, day, cuts, holiday, filter, position, onClose }: DayPopoverProps) {
  const dateText = dayMonthWeekdayText(date, useAppState().ctx.today);
  return (
    <div
      ref={popRef}
      class="tk-pop"
      role="dialog"
      aria-label={`${dateText} ayrıntısı`}
      style={position ? { left: `${position.left}px`, top: `${position.top}px` } : { visibility: 'hidden' }}
    >
      <button type="button" class="tk-pop-kapat modal-x" aria-label="Kapat" onClick={onClose}>
        ×
      </button>
      {day ? (
        <CalendarDay g={day} level={2} />
      ) : (
        <section class="tk-day" aria-label={dateText}>
          <header class="tk-day-head">
            <DayHeading date={date} level={2} />
            {!cuts && <p>{filter === 'kesimler' ? 'Bu gün hesap kesimi yok' : 'Bu gün ödeme yok'}</p>}
          </header>
        </section>
      )}
      {holiday && <p class="tk-tatil-not">{holidayNote(holiday)}</p>}
      {cuts && (
        <section class="tk-day" aria-label="Hesap kesimleri">
          <h3>Hesap kesimi</h3>
          <StatementCutRows ks={cuts} />
        </section>
      )}
    </div>
  );
}
