// A month's payment rows by day, for the lists of days (Payments, Calendar,
// Today): kept from one state to the next, so after a change only the days
// of the rows it touched are gathered and summed again.

import type { ActiveState } from '../state/shown-state';
import { keptByIdentity, type AppContext, type IsoDate, type IsoMonth } from '../engine';
import { monthRowPieces, swappedMonthRows, type DayRow } from './day-rows';
import { PiecesByDay } from './pieces-by-day';
import { dayGroup, type DayGroup } from './row-groups';

type Pieces = readonly (readonly DayRow[])[];

const rowDate = (row: DayRow) => row.date;

const byPieces = new WeakMap<Pieces, PiecesByDay<DayRow>>();
// The last index of each month, which the next state's is made from.
const lastOfMonth = new Map<IsoMonth, PiecesByDay<DayRow>>();
// Months kept at most: a calendar paged far away does not hold every month it passed.
const MONTHS_KEPT = 48;

/** The rows of `monthRowsOf` by day; each day's rows in the month's order. */
export function monthRowsByDay(state: ActiveState, context: AppContext, month: IsoMonth): PiecesByDay<DayRow> {
  const pieces = monthRowPieces(state, context, month);
  let index = byPieces.get(pieces);
  if (!index) {
    index = lastOfMonth.get(month)?.next(pieces, swappedMonthRows(pieces)) ?? PiecesByDay.of(pieces, rowDate);
    byPieces.set(pieces, index);
    lastOfMonth.delete(month);
    lastOfMonth.set(month, index);
    if (lastOfMonth.size > MONTHS_KEPT) lastOfMonth.delete(lastOfMonth.keys().next().value!);
  }
  return index;
}

/** The days of the months' rows from `from` through `to`, ascending. */
export function daysBetween(months: readonly PiecesByDay<DayRow>[], from: IsoDate, to: IsoDate): IsoDate[] {
  const days = new Set<IsoDate>();
  for (const index of months) for (const day of index.keys) if (day >= from && day <= to) days.add(day);
  return [...days].sort();
}

/** The day's rows of the months, month after month; a single month's list as it is. */
export function rowsOnDay(months: readonly PiecesByDay<DayRow>[], day: IsoDate): readonly DayRow[] {
  let found: readonly DayRow[] | null = null;
  let joined: DayRow[] | null = null;
  for (const index of months) {
    const rows = index.on(day);
    if (rows.length === 0) continue;
    if (found === null) found = rows;
    else (joined ??= [...found]).push(...rows);
  }
  return joined ?? found ?? [];
}

const groupByStatus = keptByIdentity((rows: readonly DayRow[]) => dayGroup(rows[0]!.date!, rows));

/** `dayGroup` of one day's rows, kept with the list. */
export function keptDayGroup(day: IsoDate, rows: readonly DayRow[]): DayGroup {
  return rows.length === 0 ? dayGroup(day, rows) : groupByStatus(rows);
}
