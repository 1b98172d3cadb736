// Payment rows gathered by day and by kind, with their totals and the
// filters of the calendar.

import { aggregateTotals, type IsoDate, type Totals, type TotalsItem } from '../engine';
import { isReflected, statusOrder, type DayRow, type RowStatus } from './day-rows';

export interface DayGroup {
  date: IsoDate;
  /** The day's own rows, then those reflected on a card. */
  rows: DayRow[];
  /** What is left to pay of the day's own rows. */
  total: Totals;
  dots: RowStatus[];
}

/** What a row adds to a total: without an amount, an unknown one. */
export const rowTotalsItem = (row: DayRow): TotalsItem => ({ amount: row.amount, status: row.amount === null ? 'unknown' : row.amountStatus });

/** Rows without an amount count as unknown. */
export function rowsTotal(rows: readonly DayRow[]): Totals {
  return aggregateTotals(rows.map(rowTotalsItem));
}

function ownAndReflected(rows: readonly DayRow[]): { own: DayRow[]; reflected: DayRow[] } {
  const own: DayRow[] = [];
  const reflected: DayRow[] = [];
  for (const row of rows) (isReflected(row) ? reflected : own).push(row);
  return { own, reflected };
}

/** `dotOrder` "status" lists the statuses by their fixed order, "first" as they first occur. */
export function dayGroup(date: IsoDate, rows: readonly DayRow[], dotOrder: 'status' | 'first' = 'status'): DayGroup {
  const { own, reflected } = ownAndReflected(rows);
  const present = [...new Set(own.map((row) => row.status))];
  return {
    date,
    rows: [...own, ...reflected],
    total: rowsTotal(own.filter((row) => row.status !== 'paid')),
    dots: dotOrder === 'status' ? statusOrder.filter((status) => present.includes(status)) : present,
  };
}

/** The dated rows by day, days ascending, rows in their order within a day. */
export function rowsByDay(rows: readonly DayRow[], dotOrder: 'status' | 'first' = 'status'): DayGroup[] {
  const byDate = new Map<IsoDate, DayRow[]>();
  for (const row of rows) {
    if (row.date === null) continue;
    const list = byDate.get(row.date);
    if (list) list.push(row);
    else byDate.set(row.date, [row]);
  }
  return [...byDate.keys()].sort().map((date) => dayGroup(date, byDate.get(date)!, dotOrder));
}

export type CalendarFilter = 'tumu' | 'odemeler' | 'gecikenler' | 'odenenler' | 'kesimler';

export function rowMatchesFilter(row: DayRow, filter: string): boolean {
  switch (filter) {
    case 'kesimler':
      return false;
    case 'odemeler':
      return row.status !== 'paid';
    case 'gecikenler':
      return row.status === 'overdue';
    case 'odenenler':
      return row.status === 'paid';
    default:
      return true;
  }
}

export function filterDay(day: DayGroup, filter: string): DayGroup | null {
  if (filter === 'tumu') return day;
  const rows = day.rows.filter((row) => rowMatchesFilter(row, filter));
  return rows.length === 0 ? null : dayGroup(day.date, rows);
}

export interface KindGroup {
  id: string;
  title: string;
  kinds: readonly string[];
}

export const kindGroups: readonly KindGroup[] = Object.freeze([
  { id: 'kart', title: 'Kartlar', kinds: ['card', 'overdraft'] },
  { id: 'kredi', title: 'Krediler', kinds: ['loan', 'installment'] },
  { id: 'duzenli', title: 'Düzenli ödeme', kinds: ['recurring'] },
  { id: 'cek', title: 'Çek / Senet', kinds: ['cheque', 'note'] },
  { id: 'kisi', title: 'Kişiler', kinds: ['personal_debt'] },
]);

/** A kind outside every group counts with the cards. */
export function kindGroupOf(kind: string): string {
  return kindGroups.find((group) => group.kinds.includes(kind))?.id ?? 'kart';
}

export interface GroupTotal {
  id: string;
  title: string;
  total: Totals;
  count: number;
}

/** One entry per kind group that has rows, the largest total first. */
export function groupTotals(rows: readonly DayRow[]): GroupTotal[] {
  return shownGroupTotals(
    kindGroups.map((group) => {
      const own = rows.filter((row) => kindGroupOf(row.kind) === group.id);
      return { id: group.id, title: group.title, total: rowsTotal(own), count: own.length };
    }),
  );
}

/** The kind groups' totals as a summary shows them: the groups that have rows, the largest total first. */
export function shownGroupTotals(totals: readonly GroupTotal[]): GroupTotal[] {
  return totals.filter((entry) => entry.count > 0).sort((a, b) => b.total.total - a.total.total);
}
