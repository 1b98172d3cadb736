// Everything that falls due in one month, and what of it is still unpaid:
// cards with their minimum payments, overdraft interest, loan installments,
// scheduled obligations and personal-debt installments, each kind in
// portfolio order.

import type { AppContext } from './context';
import type { IsoMonth } from './dates';
import { parseIsoMonth } from './dates';
import type { Money } from './money';
import type { ExactSum } from './money';
import { addExact, exactSumToMoney } from './money';
import type { MonthPart } from './month-parts';
import type { Portfolio } from './portfolio';
import type { FiguresPass } from './figures-pass';
import { Pass } from './figures-pass';
import type { AmountStatus, EnteredBy } from './status';
import type { Tally, TotalsItem } from './totals';
import { addTally, emptyTally, tallyOf, totalsOfPieces, totalsOfTally } from './totals';
import type { Totals } from './totals';

export interface MonthTotals {
  month: IsoMonth;
  gross: Totals; // of the amounts due
  remaining: Totals; // of what is unpaid of them
  parts: MonthPart[];
  by_ref: Map<string, Money | null>;
}

// A figure nobody knows counts as unknown whatever its part says.
export function totalsItem(
  amount: Money | null,
  part: { ref: string; status: AmountStatus; verified_by: EnteredBy | null },
): TotalsItem {
  const item: TotalsItem = { amount, status: amount === null ? 'unknown' : part.status, ref: part.ref };
  if (part.verified_by !== null) item.verified_by = part.verified_by;
  return item;
}

// Each item's parts summed; null as soon as one of them is unknown.
export function sumByRef(parts: readonly { ref: string; amount: Money | null }[]): Map<string, Money | null> {
  const sums = new Map<string, ExactSum | null>();
  let beyond = false;
  for (const part of parts) {
    const held = sums.get(part.ref);
    const sum = held === null || part.amount === null ? null : addExact(held ?? 0, part.amount);
    if (typeof sum === 'bigint') beyond = true;
    sums.set(part.ref, sum);
  }
  // Sums past the safe range fail as the money they are.
  if (beyond) for (const [ref, sum] of sums) if (typeof sum === 'bigint') sums.set(ref, exactSumToMoney(sum));
  return sums as Map<string, Money | null>;
}

/** What one item's parts of a month add to the month's totals. */
export interface MonthPiece {
  gross: Tally;
  remaining: Tally;
}

export function monthPieceOf(parts: readonly MonthPart[]): MonthPiece {
  return {
    gross: tallyOf(parts.map((part) => totalsItem(part.amount, part))),
    remaining: tallyOf(parts.map((part) => totalsItem(part.remaining, part))),
  };
}

/**
 * The month's totals from the tallies of its parts. The parts joined in one
 * list, and each item's sum (`by_ref`), are read by few callers: they are
 * put together when first read.
 */
export function monthTotalsFrom(month: IsoMonth, gross: Tally, remaining: Tally, parts: () => readonly MonthPart[]): MonthTotals {
  let byRef: Map<string, Money | null> | undefined;
  let joined: readonly MonthPart[] | undefined;
  return {
    month,
    gross: totalsOfTally(gross),
    remaining: totalsOfTally(remaining),
    get parts() {
      return (joined ??= parts()) as MonthPart[];
    },
    get by_ref() {
      return (byRef ??= sumByRef((joined ??= parts())));
    },
  };
}

/**
 * The tallies of the month's pieces added up; when a part cannot be
 * counted, the totals of the month's parts say which one, by its place in
 * the month.
 */
export function monthTallies(pieces: readonly (readonly MonthPart[])[], pieceOf: (parts: readonly MonthPart[]) => MonthPiece = monthPieceOf): MonthPiece {
  const gross = emptyTally();
  const remaining = emptyTally();
  try {
    for (const own of pieces) {
      const piece = pieceOf(own);
      addTally(gross, piece.gross, 1);
      addTally(remaining, piece.remaining, 1);
    }
  } catch (failure) {
    const all = pieces.flat();
    totalsOfPieces([all.map((part) => totalsItem(part.amount, part))]);
    totalsOfPieces([all.map((part) => totalsItem(part.remaining, part))]);
    throw failure;
  }
  return { gross, remaining };
}

/** The month's totals, every item's parts of the month summed afresh over the pass (the figure layer keeps its own, `monthTotalsOf`). */
export function summedMonthTotals(pass: FiguresPass, month: IsoMonth): MonthTotals {
  parseIsoMonth(month);
  pass.cover(month);
  const pieces = pass.links.items.map((_, position) => pass.figuresAt(position).partsIn(month, pass.horizon));
  const { gross, remaining } = monthTallies(pieces);
  return monthTotalsFrom(month, gross, remaining, () => pieces.flat());
}

export function monthTotals(portfolio: Portfolio, month: IsoMonth, app: AppContext): MonthTotals {
  parseIsoMonth(month);
  return summedMonthTotals(new Pass(portfolio, app, month), month);
}
