// The grid of a month (weeks from Monday) or of two weeks: one button per
// day with its load, status dots, holiday, items or amount, statement cuts
// and colour strips. One day holds the tab stop; the arrow keys move the
// choice inside the view and never page past it.

import { useRef } from 'preact/hooks';
import { addDays, monthOf, type IsoDate } from '../../engine';
import { dayMonthWeekdayText, isWeekendDay, monthGridDays, WEEKDAY_SHORT_MONDAY_FIRST } from '../../text/date-labels';
import { amountText, monthShort, totalAmountText } from '../../text/display-texts';
import { cardBackground, safeBackground } from '../../ui/css-values';
import { memo } from '../../ui/memo';
import { renderEstimated } from '../../ui/render-estimated';
import { isReflected, type DayRow } from '../../views/day-rows';
import type { DayGroup } from '../../views/row-groups';
import type { CutsByDate, GridModel, HolidaysByDate } from './calendar-model';
import { daySummaryText } from './day-summary';
import { itemGradient } from '../../state/label-gradients';

export interface MonthGridProps {
  m: GridModel;
  today: IsoDate;
  /** The visible chosen day. */
  selected: IsoDate | null;
  onSelect(date: IsoDate): void;
  kesim?: CutsByDate;
  tatil?: HolidaysByDate;
  odemeAciklamasi?: boolean;
  /** The 14 dates of the two-week grid; absent for a month. */
  gunler?: readonly IsoDate[];
}

const NO_CUTS: CutsByDate = new Map();
const NO_HOLIDAYS: HolidaysByDate = new Map();

const KEY_STEPS: Readonly<Record<string, number>> = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -7, ArrowDown: 7 };

const LEGEND: readonly [status: string, text: string][] = [
  ['exact', 'tutar belli'],
  ['estimated', 'yaklaşık tutar (~)'],
  ['missing', 'tutar eksik'],
  ['overdue', 'gecikti'],
  ['paid', 'ödendi'],
];

const rowColour = (row: DayRow) => safeBackground(itemGradient(row.label, row.kind), 'var(--ink-3)');

function Scissors() {
  return (
    <svg width="11" height="11" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2.2" stroke-linecap="round">
      <circle cx="6" cy="6" r="3" />
      <circle cx="6" cy="18" r="3" />
      <path d="M20 4 8.1 15.9M20 20 8.1 8.1" />
    </svg>
  );
}

function Chips({ own, limit }: { own: readonly DayRow[]; limit: number }) {
  const shown = own.length > limit ? own.slice(0, limit - 1) : own;
  return (
    <span class="tk-kalemler" aria-hidden="true">
      {shown.map((row) => {
        let chipClass = 'tk-kalem';
        if (row.status === 'paid') chipClass += ' odendi';
        if (row.status === 'overdue') chipClass += ' gecikti';
        return (
          <span key={row.key} class={chipClass}>
            <i style={{ background: rowColour(row) }} />
            <span class="tk-kalem-ad" title={row.name}>
              {row.name}
            </span>
            <span class="tk-kalem-tutar num" title={row.unitText && amountText(row.amount, row.amountStatus)}>
              {row.unitText ?? (row.amount === null ? 'eksik' : renderEstimated(amountText(row.amount, row.amountStatus)))}
            </span>
          </span>
        );
      })}
      {shown.length < own.length && <span class="tk-kalem-fazla">+{own.length - shown.length} ödeme</span>}
    </span>
  );
}

interface CellProps {
  date: IsoDate;
  day: DayGroup | undefined;
  cuts: readonly { key: string; gradient: string }[] | undefined;
  holiday: { name: string; half_day: boolean } | undefined;
  today: IsoDate;
  selected: boolean;
  tabStop: boolean;
  scale: number;
  monthName: boolean;
  chipLimit: number;
  onSelect(date: IsoDate): void;
}

// A day click or an arrow key redraws the two cells whose choice changed, not the month.
const DayCell = memo(function DayCell({ date, day, cuts, holiday, today, selected, tabStop, scale, monthName, chipLimit, onSelect }: CellProps) {
  const own = day ? day.rows.filter((row) => !isReflected(row)) : [];
  const total = day?.total;
  const loaded = total !== undefined && total.total > 0;

  let cellClass = 'tk-cell';
  if (date === today) cellClass += ' today';
  if (selected) cellClass += ' selected';
  if (isWeekendDay(date)) cellClass += ' weekend';
  if (holiday) cellClass += holiday.half_day ? ' half-holiday' : ' holiday';
  if (date < today) cellClass += ' past';
  if (day?.rows.some((row) => row.status === 'overdue')) cellClass += ' late';

  let label = dayMonthWeekdayText(date, today);
  if (holiday) label += `, ${holiday.name}`;
  if (day) label += `, ${daySummaryText(day)}`;
  if (cuts) label += `, ${cuts.length} hesap kesimi`;

  // The share of the highlight colour in the cell: 28 % on the view's heaviest
  // day. The muted grey falls below 4.5:1 on it (3.4:1 in the dark theme), so
  // a tinted cell's muted texts take the next grey up (5.4:1 at the most tint).
  const style = loaded ? { '--yuk': `${Math.round(6 + (22 * total.total) / scale)}%`, '--ink-3': 'var(--ink-2)' } : undefined;

  return (
    <button
      type="button"
      class={cellClass}
      data-date={date}
      tabIndex={tabStop ? 0 : -1}
      aria-pressed={selected}
      aria-current={date === today ? 'date' : undefined}
      style={style}
      onClick={() => onSelect(date)}
    >
      {/* The cell is named by this text alone: it starts with the day the cell shows. */}
      <span class="okunur">{label}</span>
      <span class="tk-cell-top" aria-hidden="true">
        <span class="tk-num">
          {Number(date.slice(8))}
          {monthName && <small class="tk-num-ay"> {monthShort(date)}</small>}
        </span>
        {day && day.dots.length > 0 && (
          <span class="tk-dots" aria-hidden="true">
            {day.dots.slice(0, 3).map((status) => (
              <i key={status} class={`tk-dot ${status}`} />
            ))}
          </span>
        )}
      </span>
      {holiday && (
        <span class="tk-tatil" title={holiday.name} aria-hidden="true">
          {holiday.half_day ? 'Yarım gün' : holiday.name}
        </span>
      )}
      {own.length > 0 && <Chips own={own} limit={chipLimit} />}
      {loaded && (
        <span class={own.length > 1 ? 'tk-cell-amt num toplam' : 'tk-cell-amt num'} aria-hidden="true">
          <span class="tk-cell-amt-etiket">Toplam </span>
          {renderEstimated(totalAmountText(total))}
        </span>
      )}
      {cuts && (
        <span class="tk-kesim" aria-hidden="true">
          <Scissors />
          {cuts.slice(0, 3).map((cut) => (
            <i key={cut.key} style={{ background: cardBackground(cut.gradient) }} />
          ))}
        </span>
      )}
      {day && day.rows.length > 0 && (
        <span class="tk-strips" aria-hidden="true">
          {day.rows.slice(0, 4).map((row) => (
            <i key={row.key} style={{ background: rowColour(row) }} />
          ))}
        </span>
      )}
    </button>
  );
});

export function MonthGrid({
  m,
  today,
  selected,
  onSelect,
  kesim = NO_CUTS,
  tatil = NO_HOLIDAYS,
  odemeAciklamasi = true,
  gunler,
}: MonthGridProps) {
  const grid = useRef<HTMLDivElement>(null);
  const cells: (IsoDate | null)[] = gunler ? [...gunler] : monthGridDays(m.month!);
  const inView = (date: IsoDate) => (gunler ? gunler.includes(date) : monthOf(date) === m.month);
  const focusDate = selected ?? (inView(today) ? today : (gunler?.[0] ?? `${m.month}-01`));

  let scale = 1;
  for (const day of m.days.values()) scale = Math.max(scale, day.total.total);

  const onKeyDown = (event: KeyboardEvent) => {
    const step = KEY_STEPS[event.key];
    if (step === undefined) return;
    event.preventDefault();
    const target = addDays(focusDate, step);
    if (!inView(target)) return;
    onSelect(target);
    requestAnimationFrame(() => grid.current?.querySelector<HTMLElement>(`[data-date="${target}"]`)?.focus());
  };

  return (
    <>
      <div
        ref={grid}
        class={gunler ? 'tk-grid tk-iki' : 'tk-grid'}
        role="group"
        aria-label="Ay görünümü; günler arasında ok tuşlarıyla gezilir"
        onKeyDown={onKeyDown}
      >
        {WEEKDAY_SHORT_MONDAY_FIRST.map((name) => (
          <span key={name} class="tk-wd" aria-hidden="true">
            {name}
          </span>
        ))}
        {cells.map((date, index) =>
          date === null ? (
            <span key={`bos-${index}`} />
          ) : (
            <DayCell
              key={date}
              date={date}
              day={m.days.get(date)}
              cuts={kesim.get(date)}
              holiday={tatil.get(date)}
              today={today}
              selected={date === selected}
              tabStop={date === focusDate}
              scale={scale}
              monthName={gunler !== undefined && (index === 0 || date.endsWith('-01'))}
              chipLimit={gunler ? 6 : 3}
              onSelect={onSelect}
            />
          ),
        )}
      </div>
      <div class="tk-legend" aria-hidden="true">
        {odemeAciklamasi &&
          LEGEND.map(([status, text]) => (
            <span key={status}>
              <i class={`tk-dot ${status}`} />
              {text}
            </span>
          ))}
        <span>
          <i class="tk-dot kesim" /> hesap kesimi
        </span>
        <span>
          <i class="tk-dot tatil" /> resmî tatil
        </span>
      </div>
    </>
  );
}
