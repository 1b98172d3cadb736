// A month's totals and the projection of the months ahead, as per-item lists
// of a pass folded into their totals: after a change, only the items it
// touched are asked again, and their tallies swapped in (see item-lists).

import {
  addTally,
  copyTally,
  emptyTally,
  monthPieceOf,
  monthTallies,
  monthTotalsFrom,
  parseIsoMonth,
  projectionMonths,
  projectionOf,
  swapInTally,
  type AppContext,
  type IsoMonth,
  type MonthPart,
  type MonthPiece,
  type MonthTotals,
  type Portfolio,
  type Projection,
  type Tally,
} from '../../engine';
import { selector } from '../../state/selector';
import { portfolioFigures, type PortfolioFigures } from './portfolio-figures';
import { foldOver, itemSelector, perItemList, touchesEveryItem, type FoldedList } from './per-item';

/** One item's parts of a month, and what they add to the month's totals (null when a part cannot be counted). */
interface MonthShare {
  parts: readonly MonthPart[];
  tallies: MonthPiece | null;
}

const monthShareOf = itemSelector<IsoMonth, readonly MonthShare[]>('month share', {
  key: (month) => month,
  compute: (cell, pass, month) => {
    const parts = cell.figures.partsIn(month, pass.horizon);
    let tallies: MonthPiece | null;
    try {
      tallies = monthPieceOf(parts);
    } catch {
      tallies = null;
    }
    return Object.freeze([{ parts, tallies }]);
  },
});

/** Each item's share of the month, in item order. */
export const monthShares = perItemList('month shares', {
  inputs: (pass: PortfolioFigures, month: IsoMonth) => [pass, month] as const,
  touches: [touchesEveryItem],
  key: ([, month]) => month,
  piece: ([pass, month], cell) => monthShareOf(pass, cell, month),
});

interface FoldedMonth {
  gross: Tally;
  remaining: Tally;
  totals: MonthTotals;
}

const NOTHING: MonthPiece = { gross: emptyTally(), remaining: emptyTally() };

function folded(month: IsoMonth, gross: Tally, remaining: Tally, { list }: FoldedList<MonthShare>): FoldedMonth {
  return { gross, remaining, totals: monthTotalsFrom(month, gross, remaining, () => list.joined.flatMap((share) => share.parts)) };
}

const monthTotalsFold = foldOver<MonthShare, FoldedMonth>('month totals', {
  anew: (items) => {
    const shares = items.list.joined;
    // A part that cannot be counted fails as the totals of the month's parts
    // say, by its place in the month.
    if (shares.some((share) => share.tallies === null)) monthTallies(shares.map((share) => share.parts));
    const gross = emptyTally();
    const remaining = emptyTally();
    for (const share of shares) {
      addTally(gross, share.tallies!.gross, 1);
      addTally(remaining, share.tallies!.remaining, 1);
    }
    return folded(items.key, gross, remaining, items);
  },
  swap: (last, from, swapped, items) => {
    const gross = copyTally(last.gross);
    const remaining = copyTally(last.remaining);
    for (const [position, [now]] of swapped) {
      const was = from.pieces[position]![0]!;
      if (now!.tallies === null) return undefined;
      swapInTally(gross, (was.tallies ?? NOTHING).gross, now!.tallies.gross);
      swapInTally(remaining, (was.tallies ?? NOTHING).remaining, now!.tallies.remaining);
    }
    return folded(items.key, gross, remaining, items);
  },
});

/** The month's totals over every item of the pass; never changed. */
export function monthTotalsOf(pass: PortfolioFigures, month: IsoMonth): MonthTotals {
  parseIsoMonth(month);
  pass.cover(month);
  return monthTotalsFold(monthShares(pass, month)).totals;
}

/** The projection of the twelve months from next month. */
export const projectionOfPass = selector('projection', {
  inputs: (pass: PortfolioFigures) => [pass] as const,
  compute: ([pass]): Projection => {
    const months = projectionMonths(pass.context);
    pass.cover(months.at(-1)!);
    return projectionOf(pass.portfolio, pass.context, months.map((month) => monthTotalsOf(pass, month)));
  },
});

/** The twelve months from next month of the portfolio on the context's day. */
export function projectionOfPortfolio(portfolio: Portfolio, app: AppContext): Projection {
  return projectionOfPass(portfolioFigures(portfolio, app));
}
