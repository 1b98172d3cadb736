// What must still be paid this month at least: each item's tally of what is
// left of its parts, summed by swapping the tallies of the items that
// changed, and what earlier months left unpaid.

import {
  addTally,
  copyTally,
  emptyTally,
  monthOf,
  swapInTally,
  tallyOf,
  totalsOfTally,
  type IsoMonth,
  type MonthPart,
  type Tally,
  type Totals,
} from '../engine';
import type { Labels } from '../state/item-label';
import { remainingTotalsItems } from '../state/variable-amounts';
import { selector } from '../state/selector';
import { type PortfolioFigures } from './figures/portfolio-figures';
import { foldOver, itemSelector, perItemList, touchesEveryItem } from './figures/per-item';
import { touchesRelabeledAndTheirCards } from './figures/label-changes';
import { monthTotalsOf } from './figures/month-selectors';
import { earlierOverdueOfPass } from './older-overdue';
import { rowsTotal, rowTotalsItem } from './row-groups';

/**
 * What is left to pay of the month's parts (`remainingTotal` of them): one
 * tally per item, kept with its parts and the labels of the bills they are
 * of, and summed by swapping the tallies of the items that changed. A
 * label's change asks again its item and the cards whose parts read it.
 */
const minimumTallyOf = itemSelector<{ month: IsoMonth; labels: Labels }, readonly (Tally | null)[]>('month minimum tally', {
  key: ({ month }) => month,
  extra: ({ labels }) => labels,
  compute: (cell, pass, { month, labels }) => [minimumTally(labels, cell.figures.partsIn(month, pass.horizon))],
});

const minimumTallies = perItemList('month minimum tallies', {
  inputs: (pass: PortfolioFigures, labels: Labels, month: IsoMonth) => [pass, labels, month] as const,
  touches: [touchesRelabeledAndTheirCards, touchesEveryItem],
  key: ([, , month]) => month,
  piece: ([pass, labels, month], cell) => minimumTallyOf(pass, cell, { month, labels }),
});

function minimumTally(labels: Labels, parts: readonly MonthPart[]): Tally | null {
  try {
    return parts.length === 0 ? NOTHING : tallyOf(remainingTotalsItems(labels, parts));
  } catch {
    return null;
  }
}

const minimumFold = foldOver<Tally | null, Tally | null>('month minimum tallies summed', {
  anew: ({ list }) => {
    const tally = emptyTally();
    for (const piece of list.joined) {
      if (piece === null) return null;
      addTally(tally, piece, 1);
    }
    return tally;
  },
  swap: (last, from, swapped) => {
    if (last === null) return undefined;
    const tally = copyTally(last);
    for (const [position, [now]] of swapped) {
      if (now === null) return undefined;
      swapInTally(tally, from.pieces[position]![0]!, now!);
    }
    return tally;
  },
});

/** What must still be paid this month at least. */
export interface MonthMinimum {
  /** This month's parts still to pay, and what earlier months left unpaid. */
  total: Totals;
  /**
   * What of it earlier months left unpaid, named beside the total; null for
   * nothing. A card's unpaid statement is not among it: its rest is carried
   * into the card's later statements, which this month's parts hold.
   */
  overdue: Totals | null;
}

/** This month's least to pay of the pass's items, named by `labels`; never changed. */
export const monthMinimumOfPass = selector('month minimum', {
  inputs: (pass: PortfolioFigures, labels: Labels) => [pass, labels] as const,
  compute: ([pass, labels]): MonthMinimum => {
    const thisMonth = monthTotalsOf(pass, monthOf(pass.context.today));
    const tally = minimumFold(minimumTallies(pass, labels, thisMonth.month));
    // A part that cannot be counted: the tally of every part says which one.
    const total = tally === null ? tallyOf(remainingTotalsItems(labels, thisMonth.parts)) : copyTally(tally);
    const earlier = earlierOverdueOfPass(pass, labels);
    addTally(total, tallyOf(earlier.map(rowTotalsItem)), 1);
    return { total: totalsOfTally(total), overdue: earlier.length === 0 ? null : rowsTotal(earlier) };
  },
});

// An item with no part left this month adds nothing.
const NOTHING: Tally = emptyTally();
