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
import type { Recompute } from './recompute';
import { recomputeFor } from './recompute';
import type { AmountStatus, EnteredBy } from './status';
import type { Totals, TotalsItem } from './totals';
import { totalsOfPieces } from './totals';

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

// The totals items of one item's parts of a month, made once for the parts.
const piecesOf = new WeakMap<readonly MonthPart[], { gross: readonly TotalsItem[]; remaining: readonly TotalsItem[] }>();

function totalsPieces(parts: readonly MonthPart[]): { gross: readonly TotalsItem[]; remaining: readonly TotalsItem[] } {
  let pieces = piecesOf.get(parts);
  if (!pieces) {
    pieces = {
      gross: parts.map((part) => totalsItem(part.amount, part)),
      remaining: parts.map((part) => totalsItem(part.remaining, part)),
    };
    piecesOf.set(parts, pieces);
  }
  return pieces;
}

const keptTotals = new WeakMap<Recompute, Map<IsoMonth, MonthTotals>>();

/** The month's totals, worked out once per pass and month; never changed. */
export function monthTotalsOf(run: Recompute, month: IsoMonth): MonthTotals {
  let byMonth = keptTotals.get(run);
  if (!byMonth) {
    byMonth = new Map();
    keptTotals.set(run, byMonth);
  }
  let totals = byMonth.get(month);
  if (!totals) {
    totals = totalsOfMonth(run, month);
    byMonth.set(month, totals);
  }
  return totals;
}

function totalsOfMonth(run: Recompute, month: IsoMonth): MonthTotals {
  parseIsoMonth(month);
  const parts: MonthPart[] = [];
  const gross: (readonly TotalsItem[])[] = [];
  const remaining: (readonly TotalsItem[])[] = [];
  for (const item of run.items) {
    const own = run.partsOf(item, month);
    if (own.length === 0) continue;
    for (const part of own) parts.push(part);
    const pieces = totalsPieces(own);
    gross.push(pieces.gross);
    remaining.push(pieces.remaining);
  }
  return { month, gross: totalsOfPieces(gross), remaining: totalsOfPieces(remaining), parts, by_ref: sumByRef(parts) };
}

export function monthTotals(portfolio: Portfolio, month: IsoMonth, app: AppContext): MonthTotals {
  parseIsoMonth(month);
  return monthTotalsOf(recomputeFor(portfolio, app, month), month);
}
