// How far back what is overdue is looked for. The calendar shows every month
// of an item's schedule, so a payment it shows unpaid months ago is overdue
// in every list too: for a loan, a plan, a bill, a cheque or note and a debt
// to a person the lists look back to the item's first payment. Only a card's
// older statement (its unpaid rest is carried into the later ones) and an
// overdraft's interest (the bank takes it on its own) are left to the last
// two months.

import { addMonths, monthOf, portfolioItemId, type AppContext, type IsoMonth, type ObligationFigures } from '../engine';
import type { Labels } from '../state/item-label';
import type { ActiveState } from '../state/shown-state';
import { monthsBetween, ownRowsOf, type DayRow } from './day-rows';
import { foldOver, itemSelector, perItemList, touchesEveryItem } from './figures/per-item';
import { touchesRelabeled } from './figures/label-changes';
import { portfolioFigures, type ItemCell, type PortfolioFigures } from './figures/portfolio-figures';

/** The month of the item's first payment, for an item whose payments stay overdue however old; else null. */
export function firstOverdueMonth(cell: ItemCell): IsoMonth | null {
  const { item } = cell;
  switch (item.kind) {
    case 'loan':
      return item.entry.first_date ? monthOf(item.entry.first_date) : null;
    case 'obligation':
      // A plan or bill charged to a card is paid with the card's statement.
      return item.entry.first_date && !(cell.figures as ObligationFigures).onCard ? monthOf(item.entry.first_date) : null;
    case 'personal_debt':
      return !item.entry.debt.open_ended && item.entry.debt.first_date ? monthOf(item.entry.debt.first_date) : null;
    default:
      return null;
  }
}

/** The item's months from its first payment's through the one before `before`; none when it began later. */
export function olderMonthsOf(cell: ItemCell, before: IsoMonth): IsoMonth[] {
  const first = firstOverdueMonth(cell);
  return first === null || first >= before ? [] : monthsBetween(first, addMonths(before, -1));
}

const isOverdue = (row: DayRow) => row.durum === 'overdue';

const NONE: readonly DayRow[] = Object.freeze([]);

interface OlderOf {
  labels: Labels;
  before: IsoMonth;
}

/** The item's overdue rows of the months before `before`, oldest first; kept in its cell. */
const olderOverdueOf = itemSelector<OlderOf, readonly DayRow[]>('older overdue rows', {
  key: ({ before }) => before,
  extra: ({ labels }, _pass, cell) => labels.get(portfolioItemId(cell.item)),
  compute: (cell, pass, { labels, before }) => {
    const months = olderMonthsOf(cell, before);
    if (months.length === 0) return NONE;
    return Object.freeze(months.flatMap((month) => ownRowsOf(pass, cell, { labels, month }).filter(isOverdue)));
  },
});

/** `olderOverdueOf` of the item in the cell. */
export function olderOverdueRows(pass: PortfolioFigures, cell: ItemCell, labels: Labels, before: IsoMonth): readonly DayRow[] {
  return olderOverdueOf(pass, cell, { labels, before });
}

/** Each item's overdue rows of the months before `before`, in item order. */
const olderOverdueLists = perItemList('older overdue rows', {
  inputs: (pass: PortfolioFigures, labels: Labels, before: IsoMonth) => [pass, labels, before] as const,
  touches: [touchesRelabeled, touchesEveryItem],
  key: ([, , before]) => before,
  piece: ([pass, labels, before], cell) => olderOverdueOf(pass, cell, { labels, before }),
});

/** Rows by date, each with the position of the item it is of: equal dates in item order. */
interface ByDate {
  readonly rows: readonly DayRow[];
  readonly positions: readonly number[];
}

const dateOf = (row: DayRow) => row.date ?? '';

// The rows of the pieces at `positions`, by date then position; a piece's own
// rows of one date in its order.
function sortedRows(pieces: ReadonlyMap<number, readonly DayRow[]> | readonly (readonly DayRow[])[]): ByDate {
  const all: { row: DayRow; position: number }[] = [];
  pieces.forEach((piece: readonly DayRow[], position: number) => {
    for (const row of piece) all.push({ row, position });
  });
  all.sort((a, b) => (dateOf(a.row) < dateOf(b.row) ? -1 : dateOf(a.row) > dateOf(b.row) ? 1 : a.position - b.position));
  return { rows: Object.freeze(all.map((one) => one.row)), positions: all.map((one) => one.position) };
}

/**
 * Every item's overdue rows of the months before the list's, by date. After
 * a change, the last ones with the changed items' rows taken out and their
 * new rows merged in: no sort of every row.
 */
const olderOverdueByDate = foldOver<DayRow, ByDate>('older overdue rows by date', {
  anew: ({ list }) => sortedRows(list.pieces),
  swap: (last, _from, swapped) => {
    const added = sortedRows(new Map([...swapped].sort(([a], [b]) => a - b)));
    const rows: DayRow[] = [];
    const positions: number[] = [];
    let next = 0;
    const put = (row: DayRow, position: number) => {
      rows.push(row);
      positions.push(position);
    };
    last.rows.forEach((row, k) => {
      const position = last.positions[k]!;
      if (swapped.has(position)) return;
      for (; next < added.rows.length; next++) {
        const other = added.rows[next]!;
        const before = dateOf(other) < dateOf(row) || (dateOf(other) === dateOf(row) && added.positions[next]! < position);
        if (!before) break;
        put(other, added.positions[next]!);
      }
      put(row, position);
    });
    for (; next < added.rows.length; next++) put(added.rows[next]!, added.positions[next]!);
    return { rows: Object.freeze(rows), positions };
  },
});

/** Every item's overdue rows of the months before `before`, by date; each day's in the items' order. Never changed. */
export function olderOverdue(state: ActiveState, context: AppContext, before: IsoMonth): readonly DayRow[] {
  const pass = portfolioFigures(state.portfolio, context);
  return olderOverdueByDate(olderOverdueLists(pass, state.labels, before)).rows;
}
