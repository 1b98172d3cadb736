// How far back what is overdue is looked for. The calendar shows every month
// of an item's schedule, so a payment it shows unpaid months ago is overdue
// in every list too: for a loan, a plan, a bill, a cheque or note and a debt
// to a person the lists look back to the item's first payment. Only a card's
// older statement (its unpaid rest is carried into the later ones) and an
// overdraft's interest (the bank takes it on its own) are left to the last
// two months.

import { addMonths, keptKey, monthOf, portfolioItemId, type AppContext, type IsoMonth, type PortfolioItem, type Recompute } from '../engine';
import type { ActiveState } from '../state/shown-state';
import { itemRowsIn, monthsBetween, type DayRow } from './day-rows';
import { recomputeOf } from './view-context';

/** The month of the item's first payment, for an item whose payments stay overdue however old; else null. */
export function firstOverdueMonth(run: Recompute, item: PortfolioItem): IsoMonth | null {
  switch (item.kind) {
    case 'loan':
      return item.entry.first_date ? monthOf(item.entry.first_date) : null;
    case 'obligation':
      // A plan or bill charged to a card is paid with the card's statement.
      return item.entry.first_date && !run.isCardSource(item.entry.source_id) ? monthOf(item.entry.first_date) : null;
    case 'personal_debt':
      return !item.entry.debt.open_ended && item.entry.debt.first_date ? monthOf(item.entry.debt.first_date) : null;
    default:
      return null;
  }
}

/** The item's months from its first payment's through the one before `before`; none when it began later. */
export function olderMonthsOf(run: Recompute, item: PortfolioItem, before: IsoMonth): IsoMonth[] {
  const first = firstOverdueMonth(run, item);
  return first === null || first >= before ? [] : monthsBetween(first, addMonths(before, -1));
}

const isOverdue = (row: DayRow) => row.durum === 'overdue';

/** The item's overdue rows of the months before `before`, oldest first; kept with its figures. */
export function olderOverdueRows(state: ActiveState, context: AppContext, item: PortfolioItem, before: IsoMonth): readonly DayRow[] {
  const run = recomputeOf(state.portfolio, context);
  const months = olderMonthsOf(run, item, before);
  if (months.length === 0) return [];
  return run.keep(item.entry, keptKey('older overdue', before), state.labels.get(portfolioItemId(item)), () =>
    Object.freeze(months.flatMap((month) => itemRowsIn(state, context, item, month).filter(isOverdue))),
  );
}

/** Every item's overdue rows of the months before `before`, by date; each day's in the items' order. */
export function olderOverdue(state: ActiveState, context: AppContext, before: IsoMonth): DayRow[] {
  const run = recomputeOf(state.portfolio, context);
  const rows = run.items.flatMap((item) => olderOverdueRows(state, context, item, before));
  return rows.sort((a, b) => ((a.date ?? '') < (b.date ?? '') ? -1 : (a.date ?? '') > (b.date ?? '') ? 1 : 0));
}
