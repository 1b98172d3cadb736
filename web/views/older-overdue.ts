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
import { itemSelector, perItemList, touchesEveryItem } from './figures/per-item';
import { touchesRelabeled } from './figures/label-changes';
import { portfolioFigures, type ItemCell, type PortfolioFigures } from './figures/portfolio-figures';
import { selector } from './selector';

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

const byDate = selector('older overdue rows by date', {
  inputs: (rows: readonly DayRow[]) => [rows] as const,
  compute: ([rows]): readonly DayRow[] =>
    Object.freeze([...rows].sort((a, b) => ((a.date ?? '') < (b.date ?? '') ? -1 : (a.date ?? '') > (b.date ?? '') ? 1 : 0))),
});

/** Every item's overdue rows of the months before `before`, by date; each day's in the items' order. Never changed. */
export function olderOverdue(state: ActiveState, context: AppContext, before: IsoMonth): readonly DayRow[] {
  const pass = portfolioFigures(state.portfolio, context);
  return byDate(olderOverdueLists(pass, state.labels, before).list.joined);
}
