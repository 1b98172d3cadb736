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
import { monthsBetween, ownRowsWithStatus, type DayRow } from './day-rows';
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

const NONE: readonly DayRow[] = Object.freeze([]);

interface RowsAt {
  labels: Labels;
  month: IsoMonth;
}

/**
 * An item's overdue rows of the months `monthsOf` gives for a month, oldest
 * first and kept in its cell, and the list of every item's in item order.
 */
function overdueRowsOfMonths(itemName: string, listName: string, monthsOf: (cell: ItemCell, month: IsoMonth) => readonly IsoMonth[]) {
  const ofItem = itemSelector<RowsAt, readonly DayRow[]>(itemName, {
    key: ({ month }) => month,
    extra: ({ labels }, _pass, cell) => labels.get(portfolioItemId(cell.item)),
    compute: (cell, pass, { labels, month }) => {
      const rows = monthsOf(cell, month).flatMap((one) => ownRowsWithStatus(pass, cell, labels, one, 'overdue'));
      return rows.length === 0 ? NONE : Object.freeze(rows);
    },
  });
  const lists = perItemList(listName, {
    inputs: (pass: PortfolioFigures, labels: Labels, month: IsoMonth) => [pass, labels, month] as const,
    touches: [touchesRelabeled, touchesEveryItem],
    key: ([, , month]) => month,
    piece: ([pass, labels, month], cell) => ofItem(pass, cell, { labels, month }),
  });
  return { ofItem, lists };
}

/** The item's overdue rows of the months before the one given. */
const older = overdueRowsOfMonths('older overdue rows of an item', 'older overdue rows', olderMonthsOf);

/** The item's overdue rows of `before`'s months, oldest first; kept in its cell. */
export function olderOverdueRows(pass: PortfolioFigures, cell: ItemCell, labels: Labels, before: IsoMonth): readonly DayRow[] {
  return older.ofItem(pass, cell, { labels, month: before });
}

/**
 * The item's overdue rows of one of the last two months, none of a card (its
 * unpaid statement is carried into its later ones) or an overdraft (its
 * interest is never late): those items' parts of the month are not made for
 * it.
 */
const recent = overdueRowsOfMonths('overdue rows of an item in a recent month', 'overdue rows of a recent month', (cell, month) =>
  cell.item.kind === 'card' || cell.item.kind === 'overdraft' ? [] : [month],
);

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

// The first place in `sorted` whose row comes after (date, position), or,
// with `orEqual` false, the first that does not come before it.
function placeOf(sorted: ByDate, date: string, position: number, orEqual: boolean): number {
  let low = 0;
  let high = sorted.rows.length;
  while (low < high) {
    const mid = (low + high) >> 1;
    const other = dateOf(sorted.rows[mid]!);
    const before = other < date || (other === date && (sorted.positions[mid]! < position || (orEqual && sorted.positions[mid] === position)));
    if (before) low = mid + 1;
    else high = mid;
  }
  return low;
}

/**
 * Every item's overdue rows of the months before the list's, by date. After
 * a change, the last ones with the changed items' rows taken out and their
 * new rows put in at their places, each found by halving: no sort, and no
 * walk over every row.
 */
const olderOverdueByDate = foldOver<DayRow, ByDate>('older overdue rows by date', {
  anew: ({ list }) => sortedRows(list.pieces),
  swap: (last, from, swapped) => {
    const sorted = { rows: last.rows.slice(), positions: last.positions.slice() };
    const rows = sorted.rows as DayRow[];
    const positions = sorted.positions as number[];
    for (const position of swapped.keys()) {
      for (const row of from.pieces[position]!) {
        const date = dateOf(row);
        let at = placeOf(sorted, date, position, false);
        while (at < rows.length && rows[at] !== row && positions[at] === position && dateOf(rows[at]!) === date) at++;
        // Not where it was kept: the fold is made anew.
        if (rows[at] !== row) return undefined;
        rows.splice(at, 1);
        positions.splice(at, 1);
      }
    }
    // In position order, and each piece's rows in its order after those of the same date and item.
    for (const [position, piece] of [...swapped].sort(([a], [b]) => a - b)) {
      for (const row of piece) {
        const at = placeOf(sorted, dateOf(row), position, true);
        rows.splice(at, 0, row);
        positions.splice(at, 0, position);
      }
    }
    Object.freeze(rows);
    return sorted;
  },
});

/** Every item's overdue rows of the months before `before`, by date; each day's in the items' order. Never changed. */
export function olderOverdue(state: ActiveState, context: AppContext, before: IsoMonth): readonly DayRow[] {
  return olderOverdueOfPass(portfolioFigures(state.portfolio, context), state.labels, before);
}

/** `olderOverdue` of the pass's items, named by `labels`. */
export function olderOverdueOfPass(pass: PortfolioFigures, labels: Labels, before: IsoMonth): readonly DayRow[] {
  return olderOverdueByDate(older.lists(pass, labels, before)).rows;
}

/**
 * What the months before this one left unpaid, cards aside: the overdue rows
 * the lists show of them (`overdueRows` and last month's), item by item as
 * the lists have them. A card's unpaid statement is carried into its later
 * ones.
 */
export function earlierOverdueOfPass(pass: PortfolioFigures, labels: Labels): readonly DayRow[] {
  const month = monthOf(pass.context.today);
  const back = addMonths(month, -2);
  const rows = [...olderOverdueOfPass(pass, labels, back)];
  for (const one of [back, addMonths(month, -1)]) rows.push(...recent.lists(pass, labels, one).list.joined);
  return rows;
}
