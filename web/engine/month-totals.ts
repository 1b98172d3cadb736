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
  for (const part of parts) {
    const held = sums.has(part.ref) ? sums.get(part.ref)! : 0;
    sums.set(part.ref, held === null || part.amount === null ? null : addExact(held, part.amount));
  }
  const byRef = new Map<string, Money | null>();
  for (const [ref, sum] of sums) byRef.set(ref, sum === null ? null : exactSumToMoney(sum));
  return byRef;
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

export function monthPartsOf(run: Recompute, month: IsoMonth): MonthPart[] {
  const parts: MonthPart[] = [];
  for (const item of run.items) parts.push(...run.partsOf(item, month));
  return parts;
}

export function monthTotalsOf(run: Recompute, month: IsoMonth): MonthTotals {
  parseIsoMonth(month);
  const ofItems = run.items.map((item) => run.partsOf(item, month));
  const pieces = ofItems.map(totalsPieces);
  const parts = ofItems.flat();
  return {
    month,
    gross: totalsOfPieces(pieces.map((piece) => piece.gross)),
    remaining: totalsOfPieces(pieces.map((piece) => piece.remaining)),
    parts,
    by_ref: sumByRef(parts),
  };
}

export function monthTotals(portfolio: Portfolio, month: IsoMonth, app: AppContext): MonthTotals {
  parseIsoMonth(month);
  return monthTotalsOf(recomputeFor(portfolio, app, month), month);
}
