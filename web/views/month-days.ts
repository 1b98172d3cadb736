// A month's payment rows by day, for the lists of days (Payments, Calendar,
// Today): kept from one state to the next, so after a change only the days
// of the rows it touched are gathered and summed again.

import type { ActiveState } from '../state/shown-state';
import type { AppContext, IsoDate, IsoMonth } from '../engine';
import { monthRowLists, type DayRow, type MonthRowLists } from './day-rows';
import type { JoinedPieces } from './figures/joined-pieces';
import { PiecesByDay } from './pieces-by-day';
import { dayGroup, type DayGroup } from './row-groups';
import { selector } from '../state/selector';

const rowDate = (row: DayRow) => row.date;

// The positions swapped between two lists, when `list` was made from `last`
// (or is it); undefined when it cannot be told.
function swappedSince(list: JoinedPieces<DayRow>, last: JoinedPieces<DayRow>, offset: number): number[] | undefined {
  if (list === last) return [];
  if (list.from !== last || list.swapped === null) return undefined;
  return [...list.swapped.keys()].map((position) => position + offset);
}

/**
 * The rows of a month (those reflected on a card, then each item's own) by
 * day; each day's rows in the month's order. Made from the month's last
 * index: only the days of the rows a change touched are gathered again.
 */
const monthRowsByDayOf = selector('rows of a month by day', {
  inputs: (lists: MonthRowLists, month: IsoMonth) => [lists.reflected.list, lists.own.list, month] as const,
  key: ([, , month]) => month,
  recent: 2,
  compute: ([reflected, own], recent): PiecesByDay<DayRow> => {
    const pieces = [...reflected.pieces, ...own.pieces];
    const last = recent[0];
    if (!last) return PiecesByDay.of(pieces, rowDate);
    const [lastReflected, lastOwn] = last.inputs;
    const fromReflected = swappedSince(reflected, lastReflected, 0);
    const fromOwn = swappedSince(own, lastOwn, reflected.pieces.length);
    const swapped =
      fromReflected && fromOwn && reflected.pieces.length === lastReflected.pieces.length
        ? { from: last.value.pieces, positions: [...fromReflected, ...fromOwn] }
        : undefined;
    return last.value.next(pieces, swapped);
  },
});

/** The rows of `monthRowsOf` by day; each day's rows in the month's order. */
export function monthRowsByDay(state: ActiveState, context: AppContext, month: IsoMonth): PiecesByDay<DayRow> {
  return monthRowsByDayOf(monthRowLists(state, context, month), month);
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

const groupOfDay = selector('day group', {
  inputs: (rows: readonly DayRow[], day: IsoDate) => [rows, day] as const,
  compute: ([rows, day]) => dayGroup(day, rows),
});

/** `dayGroup` of one day's rows, the same one for as long as the day's list is. */
export function keptDayGroup(day: IsoDate, rows: readonly DayRow[]): DayGroup {
  return groupOfDay(rows, day);
}
